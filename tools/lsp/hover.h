// SPDX-License-Identifier: MIT
// Hover: what a name is (a word of keyword list 1 or 2, or a name the
// document defines, and where), and what a colour, line thickness or
// drawing style is.
#ifndef FORMULALEX_LSP_HOVER_H
#define FORMULALEX_LSP_HOVER_H

#include "protocol.h"

namespace lsp {

// The protocol's Hover at text offset `at`, or null.
json HoverAt(const Document &document, PositionEncoding encoding, std::size_t at);

}  // namespace lsp

#endif
