// SPDX-License-Identifier: MIT
// Problems of a document as protocol diagnostics.
#include "lsp/diagnostics.h"

#include <memory>
#include <new>
#include <stdexcept>

namespace formulalex::lsp {

namespace {

void AppendPosition(std::string &out, const Position &p) {
    out += "{\"line\":" + std::to_string(p.line) + ",\"character\":" + std::to_string(p.character) +
           "}";
}

// Errors are the protocol's Error (1), notes its Information (3); the code
// is the problem's kind name ("invalid-token"), so that a client can tell
// the kinds apart, and none for the count of those left out.
void AppendDiagnostic(std::string &out, const Position &start, const Position &end, int severity,
                      const char *code, const std::string &message) {
    if (out.size() > 1) out += ',';
    out += "{\"range\":{\"start\":";
    AppendPosition(out, start);
    out += ",\"end\":";
    AppendPosition(out, end);
    out += "},\"severity\":" + std::to_string(severity == FORMULALEX_SEVERITY_NOTE ? 3 : 1);
    if (code != nullptr) out += ",\"code\":" + Dump(json(code));
    out += ",\"source\":\"formulalex\",\"message\":" + Dump(json(message)) + "}";
}

struct FreeProblems {
    void operator()(formulalex_problems *p) const { formulalex_problems_free(p); }
};

}  // namespace

JsonText Diagnostics(const Document &document, PositionEncoding encoding, std::size_t most) {
    std::string out = "[";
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
    // Where the last diagnostic written begins in `out`, and its range: it
    // gives way to the count of those left out when there are more, which
    // marks the first of them, that one.
    std::size_t last = 0;
    Position last_start, last_end;
    for (std::size_t i = 0; i < found && i < most; ++i) {
        const formulalex_problem &p = *formulalex_problem_at(problems.get(), i);
        // A problem that names no text is marked on the quote or brace that opened it.
        const std::size_t length = p.length == 0 ? 1 : p.length;
        last = out.size();
        last_start = positions.AtByte(p.offset);
        last_end = positions.AfterByte(p.offset + length);
        AppendDiagnostic(out, last_start, last_end, p.severity,
                         formulalex_problem_kind_name(p.kind), p.message);
    }
    if (found > most && most > 0) {
        out.resize(last);
        const std::size_t left = found - most + 1;
        AppendDiagnostic(out, last_start, last_end, FORMULALEX_SEVERITY_ERROR, nullptr,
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
