// SPDX-License-Identifier: MIT
// How each kind of token looks in the tool's outputs, from the library's
// style table (formulalex_token_style): the CSS class and declarations of
// the HTML page, the ANSI colour of a terminal, and the legend's words.
#ifndef FORMULALEX_CLI_TOKEN_STYLES_H
#define FORMULALEX_CLI_TOKEN_STYLES_H

#include <string>

namespace formulalex::cli {

struct TokenStyle {
    std::string css;          // declarations for the class: "color:#0550ae;font-weight:bold"
    std::string dark_css;     // the same on a dark background (prefers-color-scheme: dark)
    const char *ansi;         // SGR parameters, such as "1;34"; empty: the terminal's own
    const char *description;  // for the legend
};

// The style of a token code; codes outside the table get the style of
// TOKEN_INVALID.
const TokenStyle &StyleOf(int code);

// The HTML class of a token code: the style table's ("fl-rgb-color"); that
// of TOKEN_INVALID for codes outside the table.
std::string CssClass(int code);

}  // namespace formulalex::cli

#endif
