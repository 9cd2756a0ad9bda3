// SPDX-License-Identifier: MIT
// What each style of the FORMULA lexer is: its C-like name, its standard
// tags and a description, from the token table.  Styles are the token codes.
#include "lexilla/formula_lexer.h"

#include "scanner/token_table.h"

namespace formulalex::lexilla {

namespace {

// One field of a style's row of the token table; "" for a style the lexer
// does not have.  Style 0 (TOKEN_END) is never given to a byte.
const char *Field(int style, const char *formulalex_token_info::*field) {
    return style >= 0 && style < FORMULALEX_TOKEN_COUNT ? formulalex_tokens[style].*field : "";
}

}  // namespace

int FormulaLexer::NamedStyles() { return FORMULALEX_TOKEN_COUNT; }

const char *FormulaLexer::NameOfStyle(int style) {
    return Field(style, &formulalex_token_info::style);
}

const char *FormulaLexer::TagsOfStyle(int style) {
    return Field(style, &formulalex_token_info::tags);
}

const char *FormulaLexer::DescriptionOfStyle(int style) {
    return Field(style, &formulalex_token_info::description);
}

}  // namespace formulalex::lexilla
