// SPDX-License-Identifier: MIT
// The keyword sets Lex loaded last on this thread, kept while the editor's
// lists stay the same: an editor passes the same lists on every call, and
// splitting and sorting them costs more than styling a screenful.
#ifndef FORMULALEX_EXPORTS_KEYWORD_CACHE_H
#define FORMULALEX_EXPORTS_KEYWORD_CACHE_H

#include "scanner/scanner.h"

namespace formulalex::exports {

// Shares with `scanner` the sets of the editor's word-list array `words`:
// words[0] gives set 0 and words[1] set 1, a null list an empty set
// (EditorWordLists reads the array).  They are loaded only when the lists'
// bytes differ from those of the last call on this thread; the scanner
// holds them for its life, so that a Lex inside Lex that loads other lists
// leaves the sets of the scan outside it alive.  A load that runs out of
// memory throws std::bad_alloc and leaves nothing cached.
void ShareKeywordSets(CMyLexer &scanner, const char *const *words);

}  // namespace formulalex::exports

#endif
