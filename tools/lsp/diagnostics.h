// SPDX-License-Identifier: MIT
// Diagnostics of a document: the problems tools/problems.* finds, worded
// as the command-line tool words them.
#ifndef FORMULALEX_LSP_DIAGNOSTICS_H
#define FORMULALEX_LSP_DIAGNOSTICS_H

#include "protocol.h"

namespace lsp {

// The protocol's Diagnostic[] of the document.
json Diagnostics(const Document &document, PositionEncoding encoding);

}  // namespace lsp

#endif
