// SPDX-License-Identifier: MIT
// Problems of a document as protocol diagnostics.
#include "lsp/diagnostics.h"

#include "common/problems.h"

namespace formulalex::lsp {

namespace {

void AppendPosition(std::string &out, const Position &p) {
    out += "{\"line\":" + std::to_string(p.line) + ",\"character\":" + std::to_string(p.character) +
           "}";
}

void AppendDiagnostic(std::string &out, const Position &start, const Position &end,
                      const std::string &message) {
    if (out.size() > 1) out += ',';
    out += "{\"range\":{\"start\":";
    AppendPosition(out, start);
    out += ",\"end\":";
    AppendPosition(out, end);
    out += "},\"severity\":1,\"source\":\"formulalex\",\"message\":" + Dump(json(message)) + "}";
}

}  // namespace

JsonText Diagnostics(const Document &document, PositionEncoding encoding, std::size_t most) {
    std::string out = "[";
    const std::string &bytes = document.Bytes();
    Positions positions(document, encoding);
    std::size_t found = 0;
    // Where the last diagnostic written begins in `out`, and its start: it
    // gives way to the count of those left out when there are more.
    std::size_t last = 0;
    Position last_start;
    const common::ProblemFinder::Report report = [&](const common::Problem &p) {
        if (++found > most) return;  // counted only
        const std::string message = common::ProblemMessage(p, bytes, document.Settings().encoding);
        // A problem that names no text is marked on the quote or brace that opened it.
        const std::size_t length = p.length == 0 ? 1 : p.length;
        last = out.size();
        last_start = positions.AtByte(p.offset);
        AppendDiagnostic(out, last_start, positions.AfterByte(p.offset + length), message);
    };
    common::ProblemFinder finder(FORMULALEX_INITIAL);
    for (const common::Token &t : document.Tokens()) finder.Take(bytes, t, report);
    finder.Finish(bytes.size(), report);
    if (found > most && most > 0) {
        out.resize(last);
        const std::size_t left = found - most + 1;
        AppendDiagnostic(out, last_start, last_start,
                         std::to_string(left) +
                             " more problems not shown (formulalex.maxDiagnostics is " +
                             std::to_string(most) + ")");
    }
    out += ']';
    JsonText text;
    text.AddText(std::move(out));
    return text;
}

}  // namespace formulalex::lsp
