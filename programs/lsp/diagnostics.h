// SPDX-License-Identifier: MIT
// Diagnostics of a document: the problems the library's formulalex_check
// finds, in its words and with its kind names as codes, written straight as
// JSON text (no JSON value is built for them), at most `most` of them: when
// there are more problems, the last diagnostic says how many were left out.
#ifndef FORMULALEX_LSP_DIAGNOSTICS_H
#define FORMULALEX_LSP_DIAGNOSTICS_H

#include <cstddef>

#include "lsp/message_writer.h"
#include "lsp/protocol.h"

namespace formulalex::lsp {

// The protocol's Diagnostic[] of the document.
JsonText Diagnostics(const Document &document, PositionEncoding encoding, std::size_t most);

}  // namespace formulalex::lsp

#endif
