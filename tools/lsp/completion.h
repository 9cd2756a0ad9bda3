// SPDX-License-Identifier: MIT
// Completion: the names of the keyword lists and the names the document
// defines that begin with the name before the cursor.
#ifndef FORMULALEX_LSP_COMPLETION_H
#define FORMULALEX_LSP_COMPLETION_H

#include "protocol.h"

namespace lsp {

// CompletionItemKind of each kind of name.
constexpr int kItemFunction = 3, kItemField = 5, kItemVariable = 6, kItemKeyword = 14;

// The protocol's CompletionItem[] at text offset `at`.
json Completions(const Document &document, std::size_t at);

// Where the name that ends at text offset `at` begins.
std::size_t NameStart(const std::string &text, std::size_t at);

}  // namespace lsp

#endif
