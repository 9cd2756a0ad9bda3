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

    // The kinds of problem as the library's table gives them, in value order.
    struct Kind {
        const char *name;  // "invalid-token"
        bool note;         // its severity is note
    };
#define FORMULALEX_CLI_KIND_ROW_(kind, value, name, severity) \
    {name, (severity) == FORMULALEX_SEVERITY_NOTE},
    static constexpr Kind kKinds[FORMULALEX_PROBLEM_KIND_COUNT] = {
        FORMULALEX_PROBLEM_TABLE(FORMULALEX_CLI_KIND_ROW_)};
#undef FORMULALEX_CLI_KIND_ROW_

    bool NeedsTokens() const override { return false; }

    void Begin(const Input &input) override {
        name_ = common::DisplayName(input.name);
        in_file_ = 0;
    }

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
        for (std::size_t i = 0; i < formulalex_problem_count(problems.get()); ++i) {
            const formulalex_problem &problem = *formulalex_problem_at(problems.get(), i);
            if (problem.severity != FORMULALEX_SEVERITY_NOTE) ++in_file_;
            Report(input, problem);
        }
        if (const char *error = formulalex_problems_error(problems.get()))
            throw std::runtime_error(input.name + ": " + error);
        tally_.problems += in_file_;
        tally_.files += in_file_ != 0;
    }

    Tally Problems() const override { return tally_; }

protected:
    // Writes one problem (or note) of `input`.
    virtual void Report(const Input &input, const formulalex_problem &problem) = 0;

    // The problem's column in the unit asked for.
    std::size_t Column(const formulalex_problem &problem) const {
        return unit_ == ColumnUnit::kChar ? problem.char_column : problem.byte_column;
    }

    std::FILE *out_;
    std::string name_;         // the file's name, escaped
    std::size_t in_file_ = 0;  // the problems of the file so far (notes are none)

private:
    ColumnUnit unit_;
    Tally tally_;
};

}  // namespace formulalex::cli

#endif
