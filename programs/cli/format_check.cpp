// SPDX-License-Identifier: MIT
// --check: a lint for editors and CI.  Only the problems, one a line, as
// "NAME:LINE:COLUMN: error: message" (columns count characters of the
// file's encoding, from 1), and notes as "NAME:LINE:COLUMN: note: message".
// With --format json, one JSON object a line instead:
//   {"file":"a.fml","offset":52,"length":1,"line":4,"byte_column":16,
//    "char_column":16,"severity":"error","message":"invalid token \"@\""}
// offset and length count bytes (length 0: the problem names no text, as
// an open string); "severity" is "error" or "note"; "message" is the line's
// message.
#include <string>

#include "cli/problem_formatter.h"

namespace formulalex::cli {

namespace {

class Check : public ProblemFormatter {
public:
    Check(std::FILE *out, bool json) : ProblemFormatter(out, true), json_(json) {}

    void Begin(const Input &input) override {
        ProblemFormatter::Begin(input);
        if (!json_) return;
        file_ = "{\"file\":\"";
        common::AppendJsonString(file_, common::DisplayNameUtf8(input.name));
        file_ += "\",";
    }

    bool FoundProblems() const override { return problems_ != 0; }

private:
    void Report(const Input &input, const common::Problem &p, std::size_t line,
                std::size_t byte_column, std::size_t column) override {
        const char *severity = p.note ? "note" : "error";
        const std::string message = common::ProblemMessage(p, input.text, input.encoding);
        if (!p.note) ++problems_;
        if (!json_) {
            std::fprintf(out_, "%s:%zu:%zu: %s: %s\n", name_.c_str(), line, column, severity,
                         message.c_str());
            return;
        }
        std::string record = file_;
        record += "\"offset\":" + std::to_string(p.offset) +
                  ",\"length\":" + std::to_string(p.length) + ",\"line\":" + std::to_string(line) +
                  ",\"byte_column\":" + std::to_string(byte_column) +
                  ",\"char_column\":" + std::to_string(column) + ",\"severity\":\"" + severity +
                  "\",\"message\":\"";
        common::AppendJsonString(record, message);
        record += "\"}\n";
        std::fputs(record.c_str(), out_);
    }

    bool json_;
    std::string file_;          // a JSON record's start: its "file" member
    std::size_t problems_ = 0;  // over all the files
};

}  // namespace

std::unique_ptr<Formatter> MakeCheck(std::FILE *out, bool json) {
    return std::make_unique<Check>(out, json);
}

}  // namespace formulalex::cli
