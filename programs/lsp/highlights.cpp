// SPDX-License-Identifier: MIT
// Marking the places of the name under the cursor.
#include "lsp/highlights.h"

#include <algorithm>

#include "lsp/names.h"

namespace formulalex::lsp {

json HighlightsAt(const Document &document, PositionEncoding encoding, std::size_t at,
                  std::size_t most) {
    const std::optional<common::Token> name = NameAt(document, at);
    // The words of the keyword lists and DRAWTEXT are everywhere in a
    // formula and defined nowhere: marking them all tells nothing.
    if (!name || name->code != TOKEN_NAME) return nullptr;
    const std::vector<Occurrence> places = Occurrences(document, NameKey(document, *name));
    // At most `most`, those around the cursor's own place.
    const auto here = std::find_if(places.begin(), places.end(), [&](const Occurrence &o) {
        return o.token.offset == name->offset;
    });
    const std::size_t index = static_cast<std::size_t>(here - places.begin());
    std::size_t from = index > most / 2 ? index - most / 2 : 0;
    if (places.size() > most) from = std::min(from, places.size() - most);
    else from = 0;
    const std::size_t to = std::min(places.size(), from + most);
    json out = json::array();
    Positions positions(document, encoding);
    for (std::size_t i = from; i < to; ++i)
        out.push_back({{"range", positions.RangeOf(places[i].token.offset, places[i].token.length)},
                       {"kind", places[i].definition ? kHighlightWrite : kHighlightRead}});
    return out;
}

}  // namespace formulalex::lsp
