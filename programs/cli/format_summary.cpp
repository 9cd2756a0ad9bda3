// SPDX-License-Identifier: MIT
// --format summary: a quick lint.  Counts of tokens per kind, then every
// TOKEN_INVALID token and every string or brace comment left open, as
// "NAME:LINE:COLUMN: message (offset N)" (columns count bytes, from 1).
#include <string>

#include "formulalex.h"
#include "cli/problem_formatter.h"

namespace formulalex::cli {

namespace {

class Summary : public ProblemFormatter {
public:
    explicit Summary(std::FILE *out) : ProblemFormatter(out, false) {}

    bool NeedsCounts() const override { return true; }

    void Begin(const Input &input) override {
        ProblemFormatter::Begin(input);
        std::fprintf(out_, "%s: %zu bytes, %zu tokens\n", name_.c_str(), input.text.size(),
                     input.counts.total);
        for (int code = 1; code < FORMULALEX_TOKEN_COUNT; ++code)
            if (input.counts.of[code] != 0)
                std::fprintf(out_, "  %-18s %zu\n", formulalex_token_name(code),
                             input.counts.of[code]);
        problems_ = 0;
    }

    void Finish(const Input &input) override {
        ProblemFormatter::Finish(input);
        if (problems_ == 0) std::fprintf(out_, "%s: no problems found\n", name_.c_str());
    }

private:
    // "NAME:LINE:COLUMN: message (offset N)".
    void Report(const Input &input, const common::Problem &p, std::size_t line, std::size_t column,
                std::size_t) override {
        std::fprintf(out_, "%s:%zu:%zu: %s (offset %zu)\n", name_.c_str(), line, column,
                     common::ProblemMessage(p, input.text, input.encoding).c_str(), p.offset);
        ++problems_;
    }

    std::size_t problems_ = 0;  // in the current file
};

}  // namespace

std::unique_ptr<Formatter> MakeSummary(std::FILE *out) { return std::make_unique<Summary>(out); }

}  // namespace formulalex::cli
