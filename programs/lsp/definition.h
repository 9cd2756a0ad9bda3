// SPDX-License-Identifier: MIT
// Go to definition: from a name to the statement that defines it (NAME:=
// or NAME:).  Of a name defined more than once, the definition in force at
// the cursor: the last whose statement ends before it (the first when none
// does); on a defining name, that definition.
#ifndef FORMULALEX_LSP_DEFINITION_H
#define FORMULALEX_LSP_DEFINITION_H

#include <string>

#include "lsp/protocol.h"

namespace formulalex::lsp {

// The protocol's Location of the defining name for the name at text
// offset `at` of the document `uri`, or null.
json DefinitionAt(const Document &document, PositionEncoding encoding, const std::string &uri,
                  std::size_t at);

}  // namespace formulalex::lsp

#endif
