// SPDX-License-Identifier: MIT
// Document highlights: the places of the name under the cursor, its
// definitions marked as written, its uses as read.
#ifndef FORMULALEX_LSP_HIGHLIGHTS_H
#define FORMULALEX_LSP_HIGHLIGHTS_H

#include "lsp/protocol.h"

namespace formulalex::lsp {

// DocumentHighlightKind.
constexpr int kHighlightRead = 2, kHighlightWrite = 3;

// The protocol's DocumentHighlight[] of the name at text offset `at`, or
// null when the cursor is on no name.
json HighlightsAt(const Document &document, PositionEncoding encoding, std::size_t at);

}  // namespace formulalex::lsp

#endif
