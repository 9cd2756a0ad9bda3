// What each style of the FORMULA lexer is: its C-like name, its standard
// tags and a description.  Styles are the token codes.
#include "formula_lexer.h"

#include "../../include/formulalex.h"

namespace formulalex::lexilla {

namespace {

struct StyleInfo {
    const char *name;
    const char *tags;
    const char *description;
};

// Indexed by token code; style 0 (TOKEN_END) is never given to a byte.
constexpr StyleInfo kStyles[FORMULALEX_TOKEN_COUNT] = {
    {"SCE_FORMULA_DEFAULT", "default", "Default: text not yet styled"},
    {"SCE_FORMULA_NAME", "identifier", "Name found in neither keyword list"},
    {"SCE_FORMULA_KEYWORD1", "keyword", "Name found in the first keyword list"},
    {"SCE_FORMULA_COLOR", "literal", "Colour word such as COLORRED"},
    {"SCE_FORMULA_RGB_COLOR", "literal numeric", "Colour by value: COLOR and six hex digits"},
    {"SCE_FORMULA_LINE_THICK", "keyword", "Line thickness LINETHICK1 to LINETHICK9"},
    {"SCE_FORMULA_DRAW_STYLE", "keyword", "Drawing-style word such as STICK"},
    {"SCE_FORMULA_NUMBER", "literal numeric", "Number: integer, decimal or hexadecimal"},
    {"SCE_FORMULA_OPERATOR", "operator", "Operator or punctuation mark"},
    {"SCE_FORMULA_COMMENT", "comment", "Brace comment up to its closing brace, or line comment"},
    {"SCE_FORMULA_COMMENT_END", "comment", "Closing brace of a brace comment"},
    {"SCE_FORMULA_KEYWORD2", "keyword",
     "Name found only in the second keyword list, DRAWTEXT, and the marks $ # ##"},
    {"SCE_FORMULA_STRING", "literal string", "Opening quote and text of a string"},
    {"SCE_FORMULA_STRING_END", "literal string", "Quote that closes a string"},
    {"SCE_FORMULA_STRING_EOL", "error literal string", "Line feed ending an unclosed string"},
    {"SCE_FORMULA_SPACE", "default", "Space, tab or carriage return"},
    {"SCE_FORMULA_NEWLINE", "default", "Line feed"},
    {"SCE_FORMULA_INVALID", "error", "Malformed number, or a byte that begins no token"},
};

// One field of a style's entry; "" for a style the lexer does not have.
const char *Field(int style, const char *StyleInfo::*field) {
    return style >= 0 && style < FORMULALEX_TOKEN_COUNT ? kStyles[style].*field : "";
}

}  // namespace

int FormulaLexer::NamedStyles() { return FORMULALEX_TOKEN_COUNT; }

const char *FormulaLexer::NameOfStyle(int style) { return Field(style, &StyleInfo::name); }

const char *FormulaLexer::TagsOfStyle(int style) { return Field(style, &StyleInfo::tags); }

const char *FormulaLexer::DescriptionOfStyle(int style) {
    return Field(style, &StyleInfo::description);
}

}  // namespace formulalex::lexilla
