// SPDX-License-Identifier: MIT
// The names and styles of the token codes through their entry points: each
// row of the token table, whole and well formed, for every face to read.
#include <cstring>
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "formulalex.h"

namespace {

TEST(Styles, EveryCodeHasItsRow) {
    for (int code = 0; code < FORMULALEX_TOKEN_COUNT; ++code) {
        const formulalex_style *s = formulalex_token_style(code);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->code, code);
        EXPECT_STREQ(s->name, formulalex_tokens[code].name);
        EXPECT_STREQ(formulalex_token_name(code), formulalex_tokens[code].name);
        EXPECT_EQ(std::string(s->css_class),
                  std::string("fl-") + formulalex_tokens[code].class_name);
    }
    for (const int other : {-1, FORMULALEX_TOKEN_COUNT, 255}) {
        EXPECT_STREQ(formulalex_token_name(other), "?");
        EXPECT_EQ(formulalex_token_style(other), formulalex_token_style(TOKEN_INVALID));
    }
}

// What the faces make of the columns must be valid where they put it: CSS
// colours, the protocol's standard semantic-token names, Pygments types,
// SciTE's and CodeMirror's font words, SGR parameters.
TEST(Styles, EveryColumnIsWellFormed) {
    const std::regex colour("#[0-9a-f]{6}"), pygments("[A-Z][a-z]*(\\.[A-Z][a-z]*)*"),
        sgr("([0-9]+(;[0-9]+)*)?");
    const std::set<std::string> types = {
        "namespace",     "type",      "class",    "enum",     "interface",  "struct",
        "typeParameter", "parameter", "variable", "property", "enumMember", "event",
        "function",      "method",    "macro",    "keyword",  "modifier",   "comment",
        "string",        "number",    "regexp",   "operator", "decorator",  ""};
    const std::set<std::string> modifiers = {
        "",         "declaration", "definition",   "readonly",      "static",        "deprecated",
        "abstract", "async",       "modification", "documentation", "defaultLibrary"};
    const std::set<std::string> fonts = {"", "bold", "italic", "bold italic"};
    std::set<std::string> classes;
    for (int code = 0; code < FORMULALEX_TOKEN_COUNT; ++code) {
        const formulalex_style &s = *formulalex_token_style(code);
        SCOPED_TRACE(s.name);
        EXPECT_TRUE(std::regex_match(s.light, colour));
        EXPECT_TRUE(std::regex_match(s.dark, colour));
        for (const char *back : {s.light_background, s.dark_background})
            EXPECT_TRUE(*back == '\0' || std::regex_match(back, colour)) << back;
        EXPECT_EQ(types.count(s.semantic_type), 1u) << s.semantic_type;
        EXPECT_EQ(modifiers.count(s.semantic_modifiers), 1u) << s.semantic_modifiers;
        EXPECT_TRUE(*s.semantic_type != '\0' || *s.semantic_modifiers == '\0');
        EXPECT_TRUE(std::regex_match(s.pygments_type, pygments)) << s.pygments_type;
        EXPECT_EQ(fonts.count(s.font), 1u) << s.font;
        EXPECT_TRUE(std::regex_match(s.ansi, sgr)) << s.ansi;
        EXPECT_TRUE(classes.insert(s.css_class).second) << "one class per code";
    }
    // Text not yet styled is the themes' own: a colour and a background each.
    EXPECT_STRNE(formulalex_token_style(TOKEN_END)->light_background, "");
    EXPECT_STRNE(formulalex_token_style(TOKEN_END)->dark_background, "");
}

}  // namespace
