// The tool's road into the library: it plays the editor for the library's
// editor entry point Lex.  It holds the text as the editor's document,
// answers Lex's request for the range's bytes, and turns each styling
// message pair (start at a position, then style a length with a code) into
// a token.  Lex sends one pair per token, so the tokens come back exactly
// with their boundaries and codes, and the keyword lists and the start
// condition (the style before the range) are the editor's own parameters.
#ifndef FORMULALEX_TOOLS_EDITOR_HOST_H
#define FORMULALEX_TOOLS_EDITOR_HOST_H

#include <cstddef>
#include <string>
#include <vector>

namespace tool {

struct Token {
    std::size_t offset;
    std::size_t length;
    int code;
};

struct ScanSettings {
    // Space-separated upper-case words for keyword sets 1 and 2 (element 0
    // and 1 of the editor's word lists).
    std::string keywords[2];
    // The style of the byte before the text: TOKEN_COMMENT starts inside a
    // brace comment, TOKEN_STRING inside a string, anything else outside.
    int initial_style = 0;
};

// The tokens of `text`, which must hold no NUL byte and at most INT_MAX
// bytes.  An empty text has no tokens.
std::vector<Token> Scan(const std::string &text, const ScanSettings &settings);

}  // namespace tool

#endif
