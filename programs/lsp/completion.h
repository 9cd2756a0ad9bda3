// SPDX-License-Identifier: MIT
// Completion: the names the document defines, the words of the keyword
// lists and the scanner's fixed words (DRAWTEXT, colours, drawing styles,
// line thicknesses) that begin with the name before the cursor, in any case
// of ASCII letters; nothing inside a comment or a string.
#ifndef FORMULALEX_LSP_COMPLETION_H
#define FORMULALEX_LSP_COMPLETION_H

#include "lsp/protocol.h"

namespace formulalex::lsp {

// CompletionItemKind of each kind of word.
constexpr int kItemFunction = 3, kItemField = 5, kItemVariable = 6, kItemKeyword = 14,
              kItemColor = 16, kItemConstant = 21;

// The protocol's CompletionItem[] at text offset `at`.  Each item replaces
// the name before the cursor (its textEdit), so that a client need not
// guess where the name begins.
json Completions(const Document &document, PositionEncoding encoding, std::size_t at);

// Where the name that ends at text offset `at` begins.
std::size_t NameStart(const std::string &text, std::size_t at);

}  // namespace formulalex::lsp

#endif
