// SPDX-License-Identifier: MIT
// Word lists under the two rules: as written, or blank-separated and
// upper-cased.
#include "keywords/word_list.h"

namespace formulalex {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

}  // namespace

std::string NormalisedWordList(const char *list, WordListRule rule) {
    std::string words;
    if (list == nullptr) return words;
    if (rule == WordListRule::AS_WRITTEN) return words.assign(list);
    bool in_word = false;
    for (const char *p = list; *p != '\0'; ++p) {
        if (IsBlank(*p)) {
            in_word = false;
            continue;
        }
        // The space goes before a word, and only once one is stored, so blanks at either end or in
        // runs give Load no empty entries: " sum\t\nif " becomes "SUM IF".
        if (!in_word && !words.empty()) words += ' ';
        in_word = true;
        words += UpperCasedAscii(*p);
    }
    return words;
}

LoadResult LoadWordList(KeywordSet &set, const char *list, WordListRule rule) {
    if (list == nullptr) return LoadResult::UNCHANGED;
    // Bounded before the list is copied to normalise it.
    if (rule == WordListRule::AS_WRITTEN || WordListTooLong(list)) return set.Load(list);
    return set.Load(NormalisedWordList(list, rule).c_str());
}

}  // namespace formulalex
