// SPDX-License-Identifier: MIT
// --check: a lint for editors and CI.  Only the problems, one a line, as
// "NAME:LINE:COLUMN: error: message" (columns from 1, in bytes, or in
// characters of the file's encoding with --column-unit char), and notes as
// "NAME:LINE:COLUMN: note: message".  With --format json, one JSON object a
// line instead:
//   {"file":"a.fml","offset":52,"length":1,"line":4,"byte_column":16,
//    "char_column":16,"kind":"invalid-token","severity":"error",
//    "message":"invalid token \"@\"","encoding":"UTF-8"}
// offset and length count bytes (length 0: the problem names no text, as
// an open string); "kind" is the library's name of the problem's kind,
// "severity" "error" or "note", "message" the line's message, "encoding"
// the one the file was read in ("UTF-8" or "GBK").
#include <string>

#include "cli/problem_formatter.h"

namespace formulalex::cli {

namespace {

class Check : public ProblemFormatter {
public:
    Check(std::FILE *out, bool json, ColumnUnit unit) : ProblemFormatter(out, unit), json_(json) {}

    void Begin(const Input &input) override {
        ProblemFormatter::Begin(input);
        if (!json_) return;
        file_ = "{\"file\":\"";
        common::AppendJsonString(file_, common::DisplayName(input.name));
        file_ += "\",";
    }

    bool FoundProblems() const override { return problems_ != 0; }

private:
    void Report(const Input &input, const formulalex_problem &p) override {
        const bool note = p.severity == FORMULALEX_SEVERITY_NOTE;
        const char *severity = note ? "note" : "error";
        if (!note) ++problems_;
        if (!json_) {
            std::fprintf(out_, "%s:%zu:%zu: %s: %s\n", name_.c_str(), p.line, Column(p), severity,
                         p.message);
            return;
        }
        std::string record = file_;
        record += "\"offset\":" + std::to_string(p.offset) +
                  ",\"length\":" + std::to_string(p.length) +
                  ",\"line\":" + std::to_string(p.line) +
                  ",\"byte_column\":" + std::to_string(p.byte_column) +
                  ",\"char_column\":" + std::to_string(p.char_column) + ",\"kind\":\"" +
                  formulalex_problem_kind_name(p.kind) + "\",\"severity\":\"" + severity +
                  "\",\"message\":\"";
        common::AppendJsonString(record, p.message);
        record +=
            std::string("\",\"encoding\":\"") + common::EncodingName(input.encoding) + "\"}\n";
        std::fputs(record.c_str(), out_);
    }

    bool json_;
    std::string file_;          // a JSON record's start: its "file" member
    std::size_t problems_ = 0;  // over all the files
};

}  // namespace

std::unique_ptr<Formatter> MakeCheck(std::FILE *out, bool json, ColumnUnit unit) {
    return std::make_unique<Check>(out, json, unit);
}

}  // namespace formulalex::cli
