// SPDX-License-Identifier: MIT
// Names as the scanner matches them (ASCII letters in any case, other bytes
// as they are): the name under the cursor, and every place a name occurs,
// each marked as one of its definitions or a use.  What definition,
// references, highlights and rename share.
#ifndef FORMULALEX_LSP_NAMES_H
#define FORMULALEX_LSP_NAMES_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "lsp/document.h"

namespace formulalex::lsp {

// The token the cursor at text offset `at` is on: the one that holds the
// byte there, or the name that ends there.  None in an empty document.
std::optional<common::Token> TokenAt(const Document &document, std::size_t at);

// The name token the cursor at `at` is on, if it is on one.
std::optional<common::Token> NameAt(const Document &document, std::size_t at);

// True for a token that can be a defined name: a name, a word of a keyword
// list, DRAWTEXT; not the marks $ # ##.
bool IsNameToken(const Document &document, const common::Token &token);

// The name a token is, as names are matched: its bytes, ASCII letters in
// upper case.
std::string NameKey(const Document &document, const common::Token &token);

struct Occurrence {
    common::Token token;
    bool definition;  // the name of a NAME:= or NAME: statement
};

// Where the name `key` occurs, in document order.
std::vector<Occurrence> Occurrences(const Document &document, const std::string &key);

}  // namespace formulalex::lsp

#endif
