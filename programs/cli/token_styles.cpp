// SPDX-License-Identifier: MIT
// The look of each kind of token in the tool's output.
#include "cli/token_styles.h"

#include <iterator>

#include "formulalex.h"

namespace formulalex::cli {

namespace {

// Indexed by token code.  Every kind has its own text colour, so that the
// kinds of a page stay apart even where they stand side by side.
const TokenStyle kStyles[] = {
    {"color:#000000", "color:#ffffff", "", "end of the text (never shown)"},
    {"color:#1f2328", "color:#e6edf3", "", "a name in neither keyword set"},
    {"color:#0550ae;font-weight:bold", "color:#79c0ff;font-weight:bold", "1;34",
     "a name in the first keyword list (functions)"},
    {"color:#bc4c00", "color:#ffa657", "33", "a colour word"},
    {"color:#953800;font-weight:bold", "color:#f0883e;font-weight:bold", "1;33",
     "a colour by value, COLOR and six hex digits"},
    {"color:#8250df", "color:#d2a8ff", "35", "a line thickness, LINETHICK1 to LINETHICK9"},
    {"color:#6639ba;font-weight:bold", "color:#bc8cff;font-weight:bold", "1;35",
     "a drawing-style word"},
    {"color:#0a7d6c", "color:#56d4c0", "36", "a number"},
    {"color:#57606a", "color:#9198a1", "90", "an operator or punctuation mark"},
    {"color:#1a7f37;font-style:italic", "color:#7ee787;font-style:italic", "32",
     "a comment: {, its text, or // to the line end"},
    {"color:#116329;font-style:italic;font-weight:bold",
     "color:#aff5b4;font-style:italic;font-weight:bold", "1;32", "the } closing a comment"},
    {"color:#c21e56;font-weight:bold", "color:#ff7b9c;font-weight:bold", "1;31",
     "a name in the second keyword list (drawing), DRAWTEXT, $ # ##"},
    {"color:#8a4b00", "color:#e3b341", "34", "an opening quote, or a string's text"},
    {"color:#5c3200;font-weight:bold", "color:#f2cc60;font-weight:bold", "1;34",
     "the quote closing a string"},
    {"color:#9a6700;background:#fff1c2", "color:#1f2328;background:#d29922", "4;33",
     "the line feed ending an open string, marked \u21B5"},
    {"color:#8c959f", "color:#6e7681", "", "a space, tab or carriage return"},
    {"color:#afb8c1", "color:#484f58", "", "a line feed"},
    {"color:#ffffff;background:#cf222e", "color:#ffffff;background:#da3633", "97;41",
     "a malformed number or a stray byte"},
};
// The rows carry no token code of their own, so a row's position is its code. The array takes its
// size from the initialisers, which lets this check catch a missing or surplus row at compile
// time. Two rows in the wrong order still compile, so a new token code needs its row inserted at
// the matching place.
static_assert(std::size(kStyles) == FORMULALEX_TOKEN_COUNT, "one style per token code");

}  // namespace

// The reference points into the static table, so it stays valid for the whole run and callers may
// keep it.
const TokenStyle &StyleOf(int code) {
    // A plain int can be negative, so both ends are tested before indexing: -1 and
    // FORMULALEX_TOKEN_COUNT both get the TOKEN_INVALID row, while 0 gets the first.
    return code >= 0 && code < FORMULALEX_TOKEN_COUNT ? kStyles[code] : kStyles[TOKEN_INVALID];
}

// Unlike StyleOf, this tests no range itself: it relies on formulalex_token_row giving a row for
// whatever code comes in, since the result is dereferenced at once.
std::string CssClass(int code) {
    return std::string("tk-") + formulalex_token_row(code)->class_name;
}

}  // namespace formulalex::cli
