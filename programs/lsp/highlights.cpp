// SPDX-License-Identifier: MIT
// Marking the places of the name under the cursor.
#include "lsp/highlights.h"

#include "lsp/names.h"

namespace formulalex::lsp {

json HighlightsAt(const Document &document, PositionEncoding encoding, std::size_t at) {
    const std::optional<common::Token> name = NameAt(document, at);
    if (!name) return nullptr;
    json out = json::array();
    Positions positions(document, encoding);
    for (const Occurrence &o : Occurrences(document, NameKey(document, *name)))
        out.push_back({{"range", positions.RangeOf(o.token.offset, o.token.length)},
                       {"kind", o.definition ? kHighlightWrite : kHighlightRead}});
    return out;
}

}  // namespace formulalex::lsp
