// SPDX-License-Identifier: MIT
// What --format summary and --check share: a formatter that follows each
// file's tokens through a ProblemFinder and reports every problem found.
#ifndef FORMULALEX_CLI_PROBLEM_FORMATTER_H
#define FORMULALEX_CLI_PROBLEM_FORMATTER_H

#include <cstdio>
#include <string>

#include "cli/formatter.h"
#include "common/problems.h"

namespace formulalex::cli {

// Hands Report each problem of a file with its line and columns, in the
// order the finder yields them; the NUL byte that ended the scan comes
// last.  With `notes`, a file read as GBK gets the finder's notes too.
class ProblemFormatter : public Formatter {
public:
    ProblemFormatter(std::FILE *out, bool notes) : out_(out), notes_(notes) {}

    void Begin(const Input &input) override {
        name_ = common::DisplayName(input.name);
        positions_ = common::LineColumns(input.text, input.encoding);
        finder_ =
            common::ProblemFinder(input.start, notes_ ? input.encoding : common::Encoding::kGuess);
    }

    void Take(const Input &input, const common::Token &token) override {
        finder_.Take(input.text, token, [&](const common::Problem &p) { Found(input, p); });
    }

    void Finish(const Input &input) override {
        finder_.Finish(input.text.size(), [&](const common::Problem &p) { Found(input, p); });
        if (input.nul_offset != std::string::npos)
            Found(input, common::NulProblem(input.nul_offset));
    }

protected:
    // Writes one problem (or note) of `input`: columns count from 1, in
    // bytes and in characters of the file's encoding.
    virtual void Report(const Input &input, const common::Problem &problem, std::size_t line,
                        std::size_t byte_column, std::size_t char_column) = 0;

    std::FILE *out_;
    std::string name_;  // the file's name, escaped

private:
    void Found(const Input &input, const common::Problem &problem) {
        std::size_t line, byte_column, char_column;
        positions_.At(problem.offset, line, byte_column, char_column);
        Report(input, problem, line, byte_column, char_column);
    }

    bool notes_;
    common::LineColumns positions_;
    common::ProblemFinder finder_{FORMULALEX_INITIAL};
};

}  // namespace formulalex::cli

#endif
