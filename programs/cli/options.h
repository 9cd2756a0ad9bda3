// SPDX-License-Identifier: MIT
// The command line of formulalex.
#ifndef FORMULALEX_CLI_OPTIONS_H
#define FORMULALEX_CLI_OPTIONS_H

#include <string>
#include <vector>

#include "cli/formatter.h"
#include "common/scan.h"
#include "common/text_encoding.h"

namespace formulalex::cli {

// In the order of --format's choices; kSarif and kGithub are the problems
// in those forms, and kCheckJson is --check with --format json, the
// problems as JSON Lines.
enum class Format { kTokens, kHtml, kSummary, kJson, kCheck, kSarif, kGithub, kCheckJson };
// --color and --caret: auto is on when the output is a terminal.
enum class When { kAuto, kAlways, kNever };

struct Options {
    Format format = Format::kTokens;
    common::Encoding encoding = common::Encoding::kGuess;
    When colour = When::kAuto;
    When caret = When::kAuto;                    // the source line and a caret under each problem
    ColumnUnit column_unit = ColumnUnit::kByte;  // of FILE:LINE:COLUMN
    common::ScanSettings scan;
    bool keywords_given[2] = {};         // --keywords1, --keywords2 seen
    bool default_keywords = true;        // false: --no-default-keywords
    std::string output;                  // empty or "-": standard output
    std::vector<std::string> files;      // empty: standard input; "-" is standard input too
    std::string stdin_name = "<stdin>";  // how standard input is named (--stdin-filename)
    // The extensions of the files a directory argument holds (--extensions),
    // without their dots: those that the editors' settings name.
    std::vector<std::string> extensions = {"fml", "fnc", "formula"};
    std::vector<std::string> keyword_files;  // the files that @FILE named
    bool help = false;
    bool version = false;
    std::vector<std::string> warnings;  // one line each, about the keyword lists
};

// Exit statuses.
inline constexpr int kStatusOk = 0;
inline constexpr int kStatusFileError = 1;  // an input unreadable, the output unwritable
inline constexpr int kStatusProblems = 1;   // --check found a problem
inline constexpr int kStatusUsage = 2;      // the command line itself is wrong
inline constexpr int kStatusTrouble = 2;    // --check: a file error, told apart from problems

inline bool Checking(Format format) {
    return format == Format::kCheck || format == Format::kCheckJson || format == Format::kSarif ||
           format == Format::kGithub;
}

// The status of a file error in `format`: --check keeps 1 for the problems.
inline int FileErrorStatus(Format format) {
    return Checking(format) ? kStatusTrouble : kStatusFileError;
}

// Reads the arguments after the program name, then the keyword files they
// name.  Returns kStatusOk, or on an error the status the run should end
// with (kStatusUsage, or FileErrorStatus for a keyword file that cannot be
// read or is too large) and a one-line message (no line feed) in `error`.
int ParseOptions(int argc, char **argv, Options &options, std::string &error);

// Fills each keyword list that no option gave from the default lists
// (default_keywords.h), unless --no-default-keywords.  Returns kStatusOk,
// or kStatusFileError and a message in `error` when a default list exists
// but cannot be read.
int AddDefaultKeywords(Options &options, std::string &error);

const char *HelpText();

}  // namespace formulalex::cli

#endif
