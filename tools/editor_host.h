// The tool's road into the library: it plays the editor for the library's
// editor entry point Lex.  It holds the text as the editor's document,
// answers Lex's request for the range's bytes, and turns each styling
// message pair (start at a position, then style a length with a code) into
// a token.  Lex sends one pair per token, so the tokens come back exactly
// with their boundaries and codes, and the keyword lists and the start
// condition (the style before the range) are the editor's own parameters.
// Each token is handed on as it is styled; none is kept.
#ifndef FORMULALEX_TOOLS_EDITOR_HOST_H
#define FORMULALEX_TOOLS_EDITOR_HOST_H

#include <cstddef>
#include <functional>
#include <string>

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

// Hands each token of `text` to `take`, in order.  The text must hold no
// NUL byte and at most INT_MAX bytes; an empty text has no tokens.
// Lex leaves the rest of its range unstyled when it runs out of memory, so
// tokens that stop short of the text's end throw std::bad_alloc, as does
// `take`'s own failure to allocate (after Lex has returned: no exception
// passes through the library).
void Scan(const std::string &text, const ScanSettings &settings, const std::function<void(const Token &)> &take);

}  // namespace tool

#endif
