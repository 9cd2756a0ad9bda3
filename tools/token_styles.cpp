// The look of each kind of token in the tool's output.
#include "token_styles.h"

#include <iterator>

#include "formulalex.h"

namespace tool {

namespace {

// Indexed by token code.  Every kind has its own text colour, so that the
// kinds of a page stay apart even where they stand side by side.
const TokenStyle kStyles[] = {
    {"color:#000000", "", "end of the text (never shown)"},
    {"color:#1f2328", "", "a name in neither keyword set"},
    {"color:#0550ae;font-weight:bold", "1;34", "a name in the first keyword list (functions)"},
    {"color:#bc4c00", "33", "a colour word"},
    {"color:#953800;font-weight:bold", "1;33", "a colour by value, COLOR and six hex digits"},
    {"color:#8250df", "35", "a line thickness, LINETHICK1 to LINETHICK9"},
    {"color:#6639ba;font-weight:bold", "1;35", "a drawing-style word"},
    {"color:#0a7d6c", "36", "a number"},
    {"color:#57606a", "90", "an operator or punctuation mark"},
    {"color:#1a7f37;font-style:italic", "32", "a comment: {, its text, or // to the line end"},
    {"color:#116329;font-style:italic;font-weight:bold", "1;32", "the } closing a comment"},
    {"color:#c21e56;font-weight:bold", "1;31", "a name in the second keyword list (drawing), DRAWTEXT, $ # ##"},
    {"color:#0a3069", "34", "an opening quote, or a string's text"},
    {"color:#2a5f9e;font-weight:bold", "1;34", "the quote closing a string"},
    {"color:#9a6700;background:#fff1c2", "4;33", "the line feed ending an open string"},
    {"color:#8c959f", "", "a space, tab or carriage return"},
    {"color:#afb8c1", "", "a line feed"},
    {"color:#ffffff;background:#cf222e", "97;41", "a malformed number or a stray byte"},
};
static_assert(std::size(kStyles) == FORMULALEX_TOKEN_COUNT, "one style per token code");

}  // namespace

const TokenStyle &StyleOf(int code) {
    return code >= 0 && code < FORMULALEX_TOKEN_COUNT ? kStyles[code] : kStyles[TOKEN_INVALID];
}

std::string CssClass(int code) { return std::string("tk-") + formulalex_token_info(code)->class_name; }

}  // namespace tool
