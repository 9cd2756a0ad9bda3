// SPDX-License-Identifier: MIT
// How each kind of token looks: the CSS class and colour of the HTML page,
// the ANSI colour of a terminal, and a few words for the legend.
#ifndef FORMULALEX_CLI_TOKEN_STYLES_H
#define FORMULALEX_CLI_TOKEN_STYLES_H

#include <string>

namespace formulalex::cli {

struct TokenStyle {
    const char *css;          // declarations for the class, such as "color:#0550ae"
    const char *dark_css;     // the same on a dark background (prefers-color-scheme: dark)
    const char *ansi;         // SGR parameters, such as "1;34"; empty: the terminal's own
    const char *description;  // for the legend
};

// The style of a token code; codes outside the table get the style of
// TOKEN_INVALID.
const TokenStyle &StyleOf(int code);

// The HTML class of a token code: "tk-" and its class in the token table
// ("tk-rgb-color"); that of TOKEN_INVALID for codes outside the table.
std::string CssClass(int code);

}  // namespace formulalex::cli

#endif
