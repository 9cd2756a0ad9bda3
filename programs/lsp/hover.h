// SPDX-License-Identifier: MIT
// Hover: what a name is (a word of keyword list 1 or 2, or a name the
// document defines, and where), and what a colour, line thickness or
// drawing style is.
#ifndef FORMULALEX_LSP_HOVER_H
#define FORMULALEX_LSP_HOVER_H

#include "lsp/protocol.h"

namespace formulalex::lsp {

enum class MarkupKind { kPlainText, kMarkdown };

// The first of the formats a client lists (the protocol's contentFormat)
// that the server can give; Markdown when it lists none of them.
MarkupKind HoverFormat(const json &content_format);

// The protocol's Hover at text offset `at`, or null.
json HoverAt(const Document &document, PositionEncoding encoding, std::size_t at,
             MarkupKind format);

}  // namespace formulalex::lsp

#endif
