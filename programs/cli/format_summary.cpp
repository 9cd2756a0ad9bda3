// SPDX-License-Identifier: MIT
// --format summary: a quick lint.  Counts of tokens per kind, then every
// problem the library finds, as "NAME:LINE:COLUMN: message (offset N)",
// and its notes as "NAME:LINE:COLUMN: note: message (offset N)" (columns
// from 1, in the unit of --column-unit, bytes by default).
#include <string>

#include "formulalex.h"
#include "cli/problem_formatter.h"

namespace formulalex::cli {

namespace {

class Summary : public ProblemFormatter {
public:
    Summary(std::FILE *out, ColumnUnit unit) : ProblemFormatter(out, unit) {}

    bool NeedsCounts() const override { return true; }

    void Begin(const Input &input) override {
        ProblemFormatter::Begin(input);
        std::fprintf(out_, "%s: %zu bytes, %zu tokens\n", name_.c_str(), input.text.size(),
                     input.counts.total);
        for (int code = 1; code < FORMULALEX_TOKEN_COUNT; ++code)
            if (input.counts.of[code] != 0)
                std::fprintf(out_, "  %-18s %zu\n", formulalex_token_name(code),
                             input.counts.of[code]);
    }

    void Finish(const Input &input) override {
        ProblemFormatter::Finish(input);
        if (in_file_ == 0) std::fprintf(out_, "%s: no problems found\n", name_.c_str());
    }

private:
    // "NAME:LINE:COLUMN: message (offset N)".
    void Report(const Input &, const formulalex_problem &p) override {
        const bool note = p.severity == FORMULALEX_SEVERITY_NOTE;
        std::fprintf(out_, "%s:%zu:%zu: %s%s (offset %zu)\n", name_.c_str(), p.line, Column(p),
                     note ? "note: " : "", p.message, p.offset);
    }
};

}  // namespace

std::unique_ptr<Formatter> MakeSummary(std::FILE *out, ColumnUnit unit) {
    return std::make_unique<Summary>(out, unit);
}

}  // namespace formulalex::cli
