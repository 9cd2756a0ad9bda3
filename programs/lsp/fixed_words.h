// SPDX-License-Identifier: MIT
// The words the scanner knows without keyword lists: DRAWTEXT, the colour
// words, the drawing styles and LINETHICK1 to LINETHICK9, each with the
// token code it scans to, for completion.
#ifndef FORMULALEX_LSP_FIXED_WORDS_H
#define FORMULALEX_LSP_FIXED_WORDS_H

#include <string>
#include <vector>

namespace formulalex::lsp {

struct FixedWord {
    std::string word;  // upper case
    int code;          // TOKEN_KEYWORD2, TOKEN_COLOR, TOKEN_DRAW_STYLE or TOKEN_LINE_THICK
};

const std::vector<FixedWord> &FixedWords();

}  // namespace formulalex::lsp

#endif
