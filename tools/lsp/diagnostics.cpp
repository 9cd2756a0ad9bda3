// SPDX-License-Identifier: MIT
// Problems of a document as protocol diagnostics.
#include "diagnostics.h"

#include "problems.h"

namespace lsp {

json Diagnostics(const Document &document, PositionEncoding encoding) {
    json out = json::array();
    const std::string &bytes = document.Bytes();
    Positions positions(document, encoding);
    const tool::ProblemFinder::Report report = [&](const tool::Problem &p) {
        const std::string message = tool::ProblemMessage(p, bytes, document.Settings().encoding);
        // A problem that names no text is marked on the quote or brace that opened it.
        const std::size_t length = p.length == 0 ? 1 : p.length;
        out.push_back({{"range", positions.RangeOf(p.offset, length)},
                       {"severity", 1},
                       {"source", "formulalex"},
                       {"message", message}});
    };
    tool::ProblemFinder finder(FORMULALEX_INITIAL);
    for (const tool::Token &t : document.Tokens()) finder.Take(bytes, t, report);
    finder.Finish(bytes.size(), report);
    return out;
}

}  // namespace lsp
