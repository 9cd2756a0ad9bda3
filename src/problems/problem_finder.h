// SPDX-License-Identifier: MIT
// The problems of a formula, found from its tokens: invalid tokens, NUL
// bytes, strings ended by a line feed, strings and brace comments left
// open, full-width punctuation in the formula's text, a UTF-16 text; and
// notes on how the text was read (a guess of GBK, a brace that a two-byte
// character takes as its second byte).  The one finder behind
// formulalex_check, which every face reports from.
#ifndef FORMULALEX_PROBLEMS_PROBLEM_FINDER_H
#define FORMULALEX_PROBLEMS_PROBLEM_FINDER_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "formulalex.h"
#include "scanner/failure.h"
#include "scanner/scanner.h"
#include "text/encoding.h"

namespace formulalex {

// The problems of one text, in the order found, with their messages.
struct ProblemList {
    std::vector<formulalex_problem> problems;  // each message points into `messages`
    std::string messages;                      // every message, each followed by a NUL
    Encoding encoding = Encoding::kUtf8;       // the one the text was read in
    std::optional<ScanFailure> failure;        // what ended the scan early, if anything
};

// Finds the problems of `length` bytes of `text`, read in `encoding` (none:
// UTF-8 when the text is well-formed UTF-8, else GBK, with a note that says
// so), scanned from `condition`, into `out`.  Throws nothing: memory that
// cannot be had ends the search, `out.failure` tells it, and the problems
// found before are kept.
void FindProblems(const char *text, std::size_t length, std::optional<Encoding> encoding,
                  StartCondition condition, ProblemList &out);

}  // namespace formulalex

#endif
