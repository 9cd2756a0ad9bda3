// SPDX-License-Identifier: MIT
// Rename: a name the document defines, at every place it occurs, in one
// WorkspaceEdit.  Refused for keywords, fixed words and names defined
// nowhere in the document, and for a new name that does not scan as one
// name or that another name of the document already is.
#ifndef FORMULALEX_LSP_RENAME_H
#define FORMULALEX_LSP_RENAME_H

#include <string>

#include "lsp/protocol.h"

namespace formulalex::lsp {

// The protocol's answer to prepareRename at text offset `at`: the name's
// range and its text; null, with the reason in `refusal`, when the name
// there cannot be renamed.
json PrepareRename(const Document &document, PositionEncoding encoding, std::size_t at,
                   std::string &refusal);

// The WorkspaceEdit that renames the name at `at` of the document `uri` to
// `new_name`; null, with the reason in `refusal`, when it is refused.
json Rename(const Document &document, PositionEncoding encoding, const std::string &uri,
            std::size_t at, const std::string &new_name, std::string &refusal);

}  // namespace formulalex::lsp

#endif
