// SPDX-License-Identifier: MIT
// The look of each kind of token in the tool's output: the library's style
// table put in CSS.
#include "cli/token_styles.h"

#include <cstring>

#include "formulalex.h"

namespace formulalex::cli {

namespace {

// CSS declarations for a colour, a background and the table's font words.
std::string Declarations(const char *colour, const char *background, const char *font) {
    std::string css = std::string("color:") + colour;
    if (*background != '\0') css += std::string(";background:") + background;
    if (std::strstr(font, "bold") != nullptr) css += ";font-weight:bold";
    if (std::strstr(font, "italic") != nullptr) css += ";font-style:italic";
    return css;
}

struct Styles {
    TokenStyle of[FORMULALEX_TOKEN_COUNT];
    Styles() {
        for (int code = 0; code < FORMULALEX_TOKEN_COUNT; ++code) {
            const formulalex_style *s = formulalex_token_style(code);
            of[code] = {Declarations(s->light, s->light_background, s->font),
                        Declarations(s->dark, s->dark_background, s->font), s->ansi,
                        formulalex_token_row(code)->description};
        }
    }
};

}  // namespace

const TokenStyle &StyleOf(int code) {
    static const Styles styles;
    return styles.of[code >= 0 && code < FORMULALEX_TOKEN_COUNT ? code : TOKEN_INVALID];
}

std::string CssClass(int code) { return formulalex_token_style(code)->css_class; }

}  // namespace formulalex::cli
