// SPDX-License-Identifier: MIT
// What --format summary and --check share: a formatter that reports the
// problems the library finds in each file (formulalex_check), in the order
// found, each with its line and its column in the unit asked for.
#ifndef FORMULALEX_CLI_PROBLEM_FORMATTER_H
#define FORMULALEX_CLI_PROBLEM_FORMATTER_H

#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "cli/formatter.h"
#include "formulalex.h"

namespace formulalex::cli {

class ProblemFormatter : public Formatter {
public:
    ProblemFormatter(std::FILE *out, ColumnUnit unit) : out_(out), unit_(unit) {}

    bool NeedsTokens() const override { return false; }

    void Begin(const Input &input) override { name_ = common::DisplayName(input.name); }

    void AddToken(const Input &, const common::Token &) override {}

    // The problems of the file, read as it was read for its tokens: the
    // library guesses again where the tool guessed, so that its note on the
    // guess comes with them.  A scan the library could not finish ends the
    // run, with "NAME: the library's message".
    void Finish(const Input &input) override {
        struct Free {
            void operator()(formulalex_problems *p) const { formulalex_problems_free(p); }
        };
        const int encoding =
            input.encoding_guessed ? FORMULALEX_ENCODING_GUESS : static_cast<int>(input.encoding);
        const std::unique_ptr<formulalex_problems, Free> problems(
            formulalex_check(input.text.data(), input.text.size(), encoding, input.start));
        if (!problems) throw std::bad_alloc();
        for (std::size_t i = 0; i < formulalex_problem_count(problems.get()); ++i)
            Report(input, *formulalex_problem_at(problems.get(), i));
        if (const char *error = formulalex_problems_error(problems.get()))
            throw std::runtime_error(input.name + ": " + error);
    }

protected:
    // Writes one problem (or note) of `input`.
    virtual void Report(const Input &input, const formulalex_problem &problem) = 0;

    // The problem's column in the unit asked for.
    std::size_t Column(const formulalex_problem &problem) const {
        return unit_ == ColumnUnit::kChar ? problem.char_column : problem.byte_column;
    }

    std::FILE *out_;
    std::string name_;  // the file's name, escaped

private:
    ColumnUnit unit_;
};

}  // namespace formulalex::cli

#endif
