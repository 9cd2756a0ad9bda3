// SPDX-License-Identifier: MIT
// Loading a keyword set from a word list under one of the two rules that
// hosts write lists by.
#ifndef FORMULALEX_KEYWORDS_WORD_LIST_H
#define FORMULALEX_KEYWORDS_WORD_LIST_H

#include <string>

#include "keywords/keyword_set.h"

namespace formulalex {

enum class WordListRule {
    // As the editor wrote it: words separated by single spaces, kept in
    // their case, so only upper-case words can match (the old protocol).
    AS_WRITTEN,
    // Words separated by any run of blanks (space, tab, CR, LF, FF, VT),
    // upper-cased: lower-case words match too, and lists may span lines.
    UPPER_CASED,
};

// `list` in the form KeywordSet::Load takes under `rule`: itself for
// AS_WRITTEN; for UPPER_CASED its words upper-cased (ASCII a to z only)
// and joined by single spaces.  A null list gives the empty text.
std::string NormalisedWordList(const char *list, WordListRule rule);

// The two lists of an editor's array of word lists: words[0] for set 0 and
// words[1] for set 1, either null.  The editor passes one element per list
// it keeps, then a null, so the array has at least two elements and both are
// read whatever the first holds.  A null array gives none.
struct EditorWordLists {
    explicit EditorWordLists(const char *const *words)
        : lists{words == nullptr ? nullptr : words[0], words == nullptr ? nullptr : words[1]} {}
    const char *lists[2];
};

// Replaces the content of `set` with the words of `list` under `rule`, and
// says whether it changed (KeywordSet::Load).  A null list changes nothing;
// a list longer than kMaxWordList, as given, empties the set and is REFUSED.
LoadResult LoadWordList(KeywordSet &set, const char *list, WordListRule rule);

}  // namespace formulalex

#endif
