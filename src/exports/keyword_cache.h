// SPDX-License-Identifier: MIT
// The keyword sets Lex loaded last on this thread, kept while the editor's
// lists stay the same: an editor passes the same lists on every call, and
// splitting and sorting them costs more than styling a screenful.
#ifndef FORMULALEX_EXPORTS_KEYWORD_CACHE_H
#define FORMULALEX_EXPORTS_KEYWORD_CACHE_H

#include "scanner/scanner.h"

namespace formulalex::editor {

// Lends `scanner` the sets of the editor's word-list array `words` for the
// loan's life: words[0] gives set 0 and words[1] set 1, a null list an empty
// set (EditorWordLists reads the array).  They are loaded only when the
// lists' bytes differ from those of the last loan on this thread, and
// loaded for the scanner alone while another loan on this thread is out (a
// Lex inside Lex).  A load that runs out of memory throws std::bad_alloc
// and leaves nothing cached.
class KeywordLoan {
public:
    KeywordLoan(CMyLexer &scanner, const char *const *words);
    ~KeywordLoan();
    KeywordLoan(const KeywordLoan &) = delete;
    KeywordLoan &operator=(const KeywordLoan &) = delete;

private:
    CMyLexer &scanner_;
    void *cache_ = nullptr;  // the thread's cache the sets came from, if they did
};

}  // namespace formulalex::editor

#endif
