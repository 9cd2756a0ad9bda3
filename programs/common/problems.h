// SPDX-License-Identifier: MIT
// The problems of a formula that the tools report: invalid tokens, strings
// ended by a line feed, strings and brace comments left open, the NUL byte
// that ends a scan; and notes on the scanner's deliberate rules for Chinese
// text.  One finder, so that every report words and places them alike.
#ifndef FORMULALEX_COMMON_PROBLEMS_H
#define FORMULALEX_COMMON_PROBLEMS_H

#include <cstddef>
#include <functional>
#include <string>

#include "formulalex.h"
#include "common/scan.h"
#include "common/text_encoding.h"

namespace formulalex::common {

struct Problem {
    std::size_t offset;   // where it is: the token, or where the string or comment opened
    std::size_t length;   // bytes of the text it names (0: none)
    const char *message;  // "invalid token", "unterminated string: the line feed ends it", ...
    bool quotes_text;     // the message is followed by the token's text, quoted
    bool note = false;    // no problem: a remark on how the text was read
};

// The problem of a text whose reading ended at a NUL byte at `offset`.
Problem NulProblem(std::size_t offset);

// The problem's message, and the text it names in double quotes, in the
// readable form of `encoding` (text_encoding.h): "invalid token \"5DAYS\"".
std::string ProblemMessage(const Problem &problem, const std::string &text, Encoding encoding);

// Follows the start condition through a text's tokens, in order.
class ProblemFinder {
public:
    using Report = std::function<void(const Problem &)>;

    // `start`: the start condition the scan began in (an open string or
    // comment at offset 0).  With `notes_for` kGbk, the finder also reports
    // notes (Problem::note) on what the GBK reading of the text makes of
    // the scanner's rules: a `}` that ends a comment while it is the second
    // byte of a two-byte character.
    explicit ProblemFinder(int start, Encoding notes_for = Encoding::kGuess);

    void Take(const std::string &text, const Token &token, const Report &report);

    // After the last token of a text of `size` bytes.
    void Finish(std::size_t size, const Report &report);

private:
    // A note when the `}` at `offset` ends a comment opened at opened_ as
    // the trail byte of a GBK character.
    void NoteSplitBrace(const std::string &text, std::size_t offset, const Report &report) const;

    formulalex_condition state_;  // the start condition reached so far
    std::size_t opened_ = 0;
    bool gbk_notes_;
};

// Line and column of byte offsets, for offsets asked in increasing order.
// Lines count from 1; a CR, a LF or a CR LF ends a line.  Columns count from 1 since the
// line's start, in bytes (`column`) and in characters of `encoding` (kUtf8
// or kGbk; `char_column`); an offset inside a character (a `}` that is a
// GBK trail byte) has the character column of that character.
class LineColumns {
public:
    LineColumns() = default;
    explicit LineColumns(const std::string &text, Encoding encoding = Encoding::kUtf8)
        : text_(&text), encoding_(encoding) {}
    void At(std::size_t offset, std::size_t &line, std::size_t &column, std::size_t &char_column);

private:
    const std::string *text_ = nullptr;
    Encoding encoding_ = Encoding::kUtf8;
    std::size_t scanned_ = 0;  // a character boundary at or past every offset asked
    std::size_t line_ = 1, line_start_ = 0;
    std::size_t chars_ = 0;  // characters from line_start_ to scanned_
};

}  // namespace formulalex::common

#endif
