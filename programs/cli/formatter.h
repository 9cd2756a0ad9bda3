// SPDX-License-Identifier: MIT
// The outputs of formulalex.  A formatter receives the files one by
// one and each file's tokens as the scan yields them, and writes as they
// come to the stream it was made with: it keeps no token and builds no
// output whole, so its memory does not grow with the input.
#ifndef FORMULALEX_CLI_FORMATTER_H
#define FORMULALEX_CLI_FORMATTER_H

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "formulalex.h"
#include "common/scan.h"
#include "common/text_encoding.h"

namespace formulalex::cli {

// How many tokens of each kind a file holds; a code outside the table
// counts as TOKEN_INVALID.
struct TokenCounts {
    std::size_t total = 0;
    std::size_t of[FORMULALEX_TOKEN_COUNT] = {};

    static int Kind(int code) {
        return code >= 0 && code < FORMULALEX_TOKEN_COUNT ? code : TOKEN_INVALID;
    }
    void Add(int code) { ++total, ++of[Kind(code)]; }
};

// One file to format.
struct Input {
    std::string name;           // as given, "<stdin>" for standard input
    std::string text;           // the file's bytes, NUL bytes and all
    bool byte_order_mark;       // a UTF-8 byte-order mark begins the file and is read as one
    common::Encoding encoding;  // kUtf8 or kGbk
    bool encoding_guessed;      // not given: the library's guess
    int start;                  // the start condition (--start)
    TokenCounts counts;         // filled before Begin when the formatter NeedsCounts
};

class Formatter {
public:
    virtual ~Formatter() = default;
    // True when a file's output opens with its token counts: the file is
    // then scanned once to count before Begin.
    virtual bool NeedsCounts() const { return false; }
    // False when the formatter takes no tokens (AddToken is then not called).
    virtual bool NeedsTokens() const { return true; }
    // Each token's line and columns, in the file's encoding (common::Token).
    virtual bool NeedsPlaces() const { return false; }
    virtual void Begin(const Input &input) = 0;
    virtual void AddToken(const Input &input, const common::Token &token) = 0;
    virtual void Finish(const Input &input) = 0;
    // Called once after the last file.
    virtual void End() {}
    // True when the output reported a problem (--check: the exit status).
    virtual bool FoundProblems() const { return false; }
};

// Which unit the columns of FILE:LINE:COLUMN count.
enum class ColumnUnit { kByte, kChar };

// One line per token, its text in the readable form of the file's encoding.
// With `several_files`, each file's lines follow a line "# NAME"; with
// `colour`, names and texts carry ANSI colours.
std::unique_ptr<Formatter> MakeTokenList(std::FILE *out, bool several_files, bool colour);
// One HTML page for all the files, its title from their `names`.
std::unique_ptr<Formatter> MakeHtmlPage(std::FILE *out, const std::vector<std::string> &names);
// Counts per kind and the problems found, per file.
std::unique_ptr<Formatter> MakeSummary(std::FILE *out, ColumnUnit unit);
// --check: only the problems, "NAME:LINE:COLUMN: error: message"; with
// `json`, one JSON object per problem.
std::unique_ptr<Formatter> MakeCheck(std::FILE *out, bool json, ColumnUnit unit);
// JSON Lines: one object per token.
std::unique_ptr<Formatter> MakeJsonLines(std::FILE *out);

}  // namespace formulalex::cli

#endif
