// SPDX-License-Identifier: MIT
// The defined names of a document as document symbols.
#include "lsp/symbols.h"

#include "lsp/statements.h"

namespace formulalex::lsp {

json DocumentSymbols(const Document &document, PositionEncoding encoding) {
    // Starting from an explicit array makes a document without definitions answer [] where a
    // default json value would be null.
    json out = json::array();
    Positions positions(document, encoding);
    for (const Definition &d : FindDefinitions(document)) {
        const Position start = positions.AtByte(d.start);
        // Both ranges share one start, since the protocol wants selectionRange inside range: the
        // name alone is selected, while range runs on to the definition's end.
        const Position name_end = positions.AfterByte(d.name_end);
        out.push_back({{"name", d.name},
                       {"detail", d.output ? "output line" : "variable"},
                       {"kind", d.output ? kSymbolFunction : kSymbolVariable},
                       {"range", RangeJson(start, positions.AfterByte(d.end))},
                       {"selectionRange", RangeJson(start, name_end)}});
    }
    return out;
}

}  // namespace formulalex::lsp
