// SPDX-License-Identifier: MIT
// --check: a lint for editors and CI.  Only the problems, one a line, as
// "NAME:LINE:COLUMN: message" (columns count characters of the file's
// encoding, from 1), and notes as "NAME:LINE:COLUMN: note: message".
#include <string>

#include "formatter.h"
#include "problems.h"

namespace tool {

namespace {

class Check : public Formatter {
public:
    explicit Check(std::FILE *out) : out_(out) {}

    void Begin(const Input &input) override {
        name_ = EscapeBytes(input.name.data(), input.name.size());
        positions_ = LineColumns(input.text, input.encoding);
        finder_ = ProblemFinder(input.start, input.encoding);
    }

    void Take(const Input &input, const Token &token) override {
        finder_.Take(input.text, token, [&](const Problem &p) { Report(input, p); });
    }

    void Finish(const Input &input) override {
        finder_.Finish(input.text.size(), [&](const Problem &p) { Report(input, p); });
        if (input.nul_offset != std::string::npos) Report(input, NulProblem(input.nul_offset));
    }

    bool FoundProblems() const override { return problems_ != 0; }

private:
    void Report(const Input &input, const Problem &p) {
        std::size_t line, byte_column, column;
        positions_.At(p.offset, line, byte_column, column);
        std::fprintf(out_, "%s:%zu:%zu: %s%s\n", name_.c_str(), line, column, p.note ? "note: " : "",
                     ProblemMessage(p, input.text, input.encoding).c_str());
        if (!p.note) ++problems_;
    }

    std::FILE *out_;
    std::string name_;  // the file's name, escaped
    LineColumns positions_;
    ProblemFinder finder_{FORMULALEX_INITIAL};
    std::size_t problems_ = 0;  // over all the files
};

}  // namespace

std::unique_ptr<Formatter> MakeCheck(std::FILE *out) { return std::make_unique<Check>(out); }

}  // namespace tool
