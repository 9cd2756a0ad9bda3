// SPDX-License-Identifier: MIT
// Problems of a document as protocol diagnostics.
#include "lsp/diagnostics.h"

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>

namespace formulalex::lsp {

namespace {

void WritePosition(JsonText &out, const Position &p) {
    out.Object().Member("line", p.line).Member("character", p.character).End();
}

// Errors are the protocol's Error (1), notes its Information (3); the code
// is the problem's kind name ("invalid-token"), so that a client can tell
// the kinds apart, and none for the count of those left out.
void WriteDiagnostic(JsonText &out, const Position &start, const Position &end, int severity,
                     const char *code, const std::string &message) {
    out.Object().Key("range").Object().Key("start");
    WritePosition(out, start);
    out.Key("end");
    WritePosition(out, end);
    out.End().Member("severity", severity == FORMULALEX_SEVERITY_NOTE ? 3 : 1);
    if (code != nullptr) out.Member("code", code);
    out.Member("source", "formulalex").Member("message", message).End();
}

struct FreeProblems {
    void operator()(formulalex_problems *p) const { formulalex_problems_free(p); }
};

}  // namespace

JsonText Diagnostics(const Document &document, PositionEncoding encoding, std::size_t most) {
    const std::string &bytes = document.Bytes();
    Positions positions(document, encoding);
    // The library's problems of the bytes as the document's encoding holds
    // them: the client has decoded the file and the setting says how it is
    // stored, so nothing is guessed (and no note on a guess comes back).
    const std::unique_ptr<formulalex_problems, FreeProblems> problems(
        formulalex_check(bytes.data(), bytes.size(), static_cast<int>(document.Settings().encoding),
                         FORMULALEX_INITIAL));
    if (!problems) throw std::bad_alloc();
    if (const char *error = formulalex_problems_error(problems.get()))
        throw std::runtime_error(std::string("scan failed: ") + error);
    const std::size_t found = formulalex_problem_count(problems.get());
    // When there are more than `most`, the count of those left out takes
    // the place of the last one shown, and marks the first left out: that
    // one.
    const std::size_t shown = found > most && most > 0 ? most - 1 : std::min(found, most);
    JsonText out;
    out.Array();
    for (std::size_t i = 0; i < found && i <= shown && i < most; ++i) {
        const formulalex_problem &p = *formulalex_problem_at(problems.get(), i);
        // A problem that names no text is marked on the quote or brace that opened it.
        const std::size_t length = p.length == 0 ? 1 : p.length;
        const Position start = positions.AtByte(p.offset);
        const Position end = positions.AfterByte(p.offset + length);
        if (i < shown) {
            WriteDiagnostic(out, start, end, p.severity, formulalex_problem_kind_name(p.kind),
                            p.message);
            continue;
        }
        WriteDiagnostic(out, start, end, FORMULALEX_SEVERITY_ERROR, nullptr,
                        std::to_string(found - shown) +
                            " more problems not shown (formulalex.maxDiagnostics is " +
                            std::to_string(most) + ")");
    }
    return std::move(out.End());
}

}  // namespace formulalex::lsp
