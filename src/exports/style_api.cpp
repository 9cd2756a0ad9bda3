// SPDX-License-Identifier: MIT
// The token table's names and styles as exports, for hosts without the
// header: every row from the one table of formulalex.h.
#include "formulalex.h"

namespace {

#define FORMULALEX_STYLE_ROW_(name, code, style, tags, description, class_, type, modifiers, \
                              pygments, light, light_back, dark, dark_back, font, ansi)      \
    {code,  #name,      "fl-" class_, type,      modifiers, pygments,                        \
     light, light_back, dark,         dark_back, font,      ansi},
const formulalex_style kStyles[] = {FORMULALEX_TOKEN_STYLE_TABLE(FORMULALEX_STYLE_ROW_)};
#undef FORMULALEX_STYLE_ROW_
static_assert(sizeof kStyles / sizeof kStyles[0] == FORMULALEX_TOKEN_COUNT,
              "a style for every token code");

bool IsCode(int code) { return code >= 0 && code < FORMULALEX_TOKEN_COUNT; }

}  // namespace

extern "C" {

FORMULALEX_API const char *FORMULALEX_CDECL formulalex_token_name(int code) {
    return IsCode(code) ? kStyles[code].name : "?";
}

FORMULALEX_API const struct formulalex_style *FORMULALEX_CDECL formulalex_token_style(int code) {
    return &kStyles[IsCode(code) ? code : TOKEN_INVALID];
}

}  // extern "C"
