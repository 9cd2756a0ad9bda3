// SPDX-License-Identifier: MIT
// --format summary: a quick lint.  Counts of tokens per kind, then every
// TOKEN_INVALID token and every string or brace comment left open, as
// "NAME:LINE:COLUMN: message (offset N)" (columns count bytes, from 1).
#include <string>

#include "formatter.h"
#include "formulalex.h"
#include "problems.h"

namespace tool {

namespace {

class Summary : public Formatter {
public:
    explicit Summary(std::FILE *out) : out_(out) {}

    bool NeedsCounts() const override { return true; }

    void Begin(const Input &input) override {
        name_ = EscapeBytes(input.name.data(), input.name.size());
        std::fprintf(out_, "%s: %zu bytes, %zu tokens\n", name_.c_str(), input.text.size(), input.counts.total);
        for (int code = 1; code < FORMULALEX_TOKEN_COUNT; ++code)
            if (input.counts.of[code] != 0)
                std::fprintf(out_, "  %-18s %zu\n", formulalex_token_name(code), input.counts.of[code]);
        positions_ = LineColumns(input.text, input.encoding);
        finder_ = ProblemFinder(input.start);  // --start: open at 0
        problems_ = 0;
    }

    void Take(const Input &input, const Token &token) override {
        finder_.Take(input.text, token, [&](const tool::Problem &p) { Report(input, p); });
    }

    void Finish(const Input &input) override {
        finder_.Finish(input.text.size(), [&](const tool::Problem &p) { Report(input, p); });
        if (input.nul_offset != std::string::npos)
            Report(input, NulProblem(input.nul_offset));
        if (problems_ == 0) std::fprintf(out_, "%s: no problems found\n", name_.c_str());
    }

private:
    // "NAME:LINE:COLUMN: message (offset N)".
    void Report(const Input &input, const tool::Problem &p) {
        std::size_t line, column;
        positions_.At(p.offset, line, column);
        std::fprintf(out_, "%s:%zu:%zu: %s (offset %zu)\n", name_.c_str(), line, column,
                     ProblemMessage(p, input.text, input.encoding).c_str(), p.offset);
        ++problems_;
    }

    std::FILE *out_;
    std::string name_;  // the file's name, escaped
    LineColumns positions_;
    ProblemFinder finder_{FORMULALEX_INITIAL};
    std::size_t problems_ = 0;
};

}  // namespace

std::unique_ptr<Formatter> MakeSummary(std::FILE *out) { return std::make_unique<Summary>(out); }

}  // namespace tool
