// SPDX-License-Identifier: MIT
// The per-thread cache of Lex's keyword sets.  Each thread has its own, so
// Lex calls of several editors on several threads share nothing and take no
// lock; a thread that styles for two editors with different lists reloads
// the sets each time the lists it is given change.
#include "exports/keyword_cache.h"

#include <cstring>
#include <string>

#include "keywords/word_list.h"

namespace formulalex::editor {

namespace {

struct Cache {
    bool valid = false;
    bool present[2] = {false, false};  // a list was given (not null)
    std::string lists[2];
    KeywordSet sets[2];
};

thread_local Cache cache;

bool Matches(const char *const (&lists)[2]) {
    if (!cache.valid) return false;
    for (int i = 0; i < 2; ++i) {
        if ((lists[i] != nullptr) != cache.present[i]) return false;
        if (lists[i] != nullptr && std::strcmp(lists[i], cache.lists[i].c_str()) != 0) return false;
    }
    return true;
}

void Load(const char *const (&lists)[2]) {
    cache.valid = false;
    for (int i = 0; i < 2; ++i) {
        cache.present[i] = lists[i] != nullptr;
        cache.lists[i].assign(lists[i] == nullptr ? "" : lists[i]);
        cache.sets[i].Clear();
        cache.sets[i].Load(lists[i]);
    }
    cache.valid = true;
}

}  // namespace

KeywordLoan::KeywordLoan(CMyLexer &scanner, const char *const *words) : scanner_(scanner) {
    const EditorWordLists given(words);
    if (!Matches(given.lists)) Load(given.lists);
    scanner_.SwapKeywordSets(cache.sets);
}

KeywordLoan::~KeywordLoan() { scanner_.SwapKeywordSets(cache.sets); }

}  // namespace formulalex::editor
