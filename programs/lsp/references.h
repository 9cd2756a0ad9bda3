// SPDX-License-Identifier: MIT
// References: every place the name under the cursor occurs, with or
// without its definitions.
#ifndef FORMULALEX_LSP_REFERENCES_H
#define FORMULALEX_LSP_REFERENCES_H

#include <string>

#include "lsp/protocol.h"

namespace formulalex::lsp {

// The protocol's Location[] of the name at text offset `at` of the
// document `uri` (empty when the cursor is on no name).
json ReferencesAt(const Document &document, PositionEncoding encoding, const std::string &uri,
                  std::size_t at, bool include_declaration);

}  // namespace formulalex::lsp

#endif
