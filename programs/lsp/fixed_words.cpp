// SPDX-License-Identifier: MIT
// The scanner's fixed words, in the order of its rules.
#include "lsp/fixed_words.h"

#include "formulalex.h"

namespace formulalex::lsp {

// Builds the word table on the first call and returns a reference to that same vector on each
// later one, so nothing is copied and the reference stays valid until static objects are
// destroyed. The language runs the initialiser once even when several threads call together.
const std::vector<FixedWord> &FixedWords() {
    static const std::vector<FixedWord> words = [] {
        std::vector<FixedWord> w = {
            {"DRAWTEXT", TOKEN_KEYWORD2},     {"COLORRED", TOKEN_COLOR},
            {"COLORBLUE", TOKEN_COLOR},       {"COLORGREEN", TOKEN_COLOR},
            {"COLORCYAN", TOKEN_COLOR},       {"COLORBLACK", TOKEN_COLOR},
            {"COLORMAGENTA", TOKEN_COLOR},    {"COLORBROWN", TOKEN_COLOR},
            {"COLORLIGRAY", TOKEN_COLOR},     {"COLORDARKGRAY", TOKEN_COLOR},
            {"COLORLIBLUE", TOKEN_COLOR},     {"COLORLIGREEN", TOKEN_COLOR},
            {"COLORLICYAN", TOKEN_COLOR},     {"COLORLIRED", TOKEN_COLOR},
            {"COLORLIMAGENTA", TOKEN_COLOR},  {"COLORYELLOW", TOKEN_COLOR},
            {"COLORWHITE", TOKEN_COLOR},      {"COLORGRAY", TOKEN_COLOR},
            {"STICK", TOKEN_DRAW_STYLE},      {"VOLSTICK", TOKEN_DRAW_STYLE},
            {"COLORSTICK", TOKEN_DRAW_STYLE}, {"CIRCLEDOT", TOKEN_DRAW_STYLE},
            {"LINESTICK", TOKEN_DRAW_STYLE},  {"CROSSDOT", TOKEN_DRAW_STYLE},
            {"POINTDOT", TOKEN_DRAW_STYLE},   {"NODRAW", TOKEN_DRAW_STYLE},
            {"DOTLINE", TOKEN_DRAW_STYLE},    {"COLOR3D", TOKEN_DRAW_STYLE},
        };
        // Digit characters are consecutive, so this adds nine entries. The std::string is needed:
        // a bare literal plus a char would move a pointer instead of appending the digit.
        for (char digit = '1'; digit <= '9'; ++digit)
            w.push_back({std::string("LINETHICK") + digit, TOKEN_LINE_THICK});
        return w;
    }();
    return words;
}

}  // namespace formulalex::lsp
