// SPDX-License-Identifier: MIT
// Listing the places of the name under the cursor.
#include "lsp/references.h"

#include "lsp/names.h"

namespace formulalex::lsp {

json ReferencesAt(const Document &document, PositionEncoding encoding, const std::string &uri,
                  std::size_t at, bool include_declaration) {
    json out = json::array();
    const std::optional<common::Token> name = NameAt(document, at);
    if (!name) return out;
    Positions positions(document, encoding);
    // The search goes by the name's key, not by its text as typed. With include_declaration false,
    // an occurrence marked as a definition is left out, so a name that is only ever defined gives
    // an empty array.
    for (const Occurrence &o : Occurrences(document, NameKey(document, *name)))
        if (include_declaration || !o.definition)
            out.push_back(
                {{"uri", uri}, {"range", positions.RangeOf(o.token.offset, o.token.length)}});
    return out;
}

}  // namespace formulalex::lsp
