// SPDX-License-Identifier: MIT
// --check: a lint for editors and CI.  Only the problems, one a line, as
// "NAME:LINE:COLUMN: message" (columns count characters of the file's
// encoding, from 1), and notes as "NAME:LINE:COLUMN: note: message".
#include <string>

#include "problem_formatter.h"

namespace tool {

namespace {

class Check : public ProblemFormatter {
public:
    explicit Check(std::FILE *out) : ProblemFormatter(out, true) {}

    bool FoundProblems() const override { return problems_ != 0; }

private:
    void Report(const Input &input, const Problem &p, std::size_t line, std::size_t,
                std::size_t column) override {
        std::fprintf(out_, "%s:%zu:%zu: %s%s\n", name_.c_str(), line, column, p.note ? "note: " : "",
                     ProblemMessage(p, input.text, input.encoding).c_str());
        if (!p.note) ++problems_;
    }

    std::size_t problems_ = 0;  // over all the files
};

}  // namespace

std::unique_ptr<Formatter> MakeCheck(std::FILE *out) { return std::make_unique<Check>(out); }

}  // namespace tool
