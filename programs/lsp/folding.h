// SPDX-License-Identifier: MIT
// Folding ranges: brace comments that span lines, and runs of lines that
// hold only a // comment.
#ifndef FORMULALEX_LSP_FOLDING_H
#define FORMULALEX_LSP_FOLDING_H

#include "lsp/protocol.h"

namespace formulalex::lsp {

// The protocol's FoldingRange[] of the document.
json FoldingRanges(const Document &document, PositionEncoding encoding);

}  // namespace formulalex::lsp

#endif
