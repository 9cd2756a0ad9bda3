// SPDX-License-Identifier: MIT
// Completion: the names the document defines, the words of the keyword
// lists and the scanner's fixed words (DRAWTEXT, colours, drawing styles,
// line thicknesses) that begin with the name before the cursor, in any case
// of ASCII letters; nothing inside a comment or a string.
#ifndef FORMULALEX_LSP_COMPLETION_H
#define FORMULALEX_LSP_COMPLETION_H

#include "lsp/protocol.h"

namespace formulalex::lsp {

// CompletionItemKind of each kind of word.  A client that lists no
// `completionItemKind.valueSet` knows the kinds of the protocol's first
// version only, Text (1) to Reference (18): it gets Value (12) for Constant.
constexpr int kItemFunction = 3, kItemField = 5, kItemVariable = 6, kItemValue = 12,
              kItemKeyword = 14, kItemColor = 16, kItemConstant = 21;
constexpr int kItemFirstVersionLast = 18;

// The most items of one answer: past it the list is incomplete, and the
// client asks again as the user types.
constexpr std::size_t kMostCompletionItems = 1000;

struct CompletionOptions {
    bool constant_kind = true;  // the client knows Constant (21)
    std::size_t most = kMostCompletionItems;
};

// The protocol's CompletionList at text offset `at`: the first
// `options.most` items that match, `isIncomplete` when more match.  Each
// item replaces the name before the cursor (its textEdit), so that a client
// need not guess where the name begins.  The work past the cap is a
// comparison of each word left with the name typed, no item built.
json Completions(const Document &document, PositionEncoding encoding, std::size_t at,
                 const CompletionOptions &options = CompletionOptions());

// Where the name that ends at text offset `at` begins.
std::size_t NameStart(const std::string &text, std::size_t at);

}  // namespace formulalex::lsp

#endif
