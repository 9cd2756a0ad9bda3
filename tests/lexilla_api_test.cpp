// SPDX-License-Identifier: MIT
// The library entry points of the Scintilla 5 lexer-library protocol,
// through the shared library as an editor loads it: lexers are created by
// name and by factory and used only through their interface.
#include <gtest/gtest.h>

#include <string>

#include "lexilla/lexilla_interfaces.h"
#include "formulalex.h"
#include "support/test_document.h"

using formulalex::lexilla::ILexer5;

namespace {

ILexer5 *AsLexer(void *object) { return static_cast<ILexer5 *>(object); }

TEST(LexillaApi, OneLexerNamedFormula) {
    EXPECT_EQ(GetLexerCount(), 1);
    char name[16];
    GetLexerName(0, name, sizeof name);
    EXPECT_STREQ(name, "FORMULA");
}

TEST(LexillaApi, CreateLexerAcceptsTheNameInAnyCase) {
    for (const char *name : {"FORMULA", "formula", "Formula"}) {
        ILexer5 *lexer = AsLexer(CreateLexer(name));
        ASSERT_NE(lexer, nullptr) << name;
        EXPECT_STREQ(lexer->GetName(), "FORMULA");
        lexer->Release();
    }
    for (const char *name : {"cpp", "FORMULAS", "FORMUL", "", "formulalex.formula"})
        EXPECT_EQ(CreateLexer(name), nullptr) << name;
    EXPECT_EQ(CreateLexer(nullptr), nullptr);
}

TEST(LexillaApi, FactoryForIndexZeroOnly) {
    const formulalex_lexer_factory factory = GetLexerFactory(0);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(GetLexerFactory(1), nullptr);
    ILexer5 *first = AsLexer(factory());
    ILexer5 *second = AsLexer(factory());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);  // a new object each time
    first->Release();
    second->Release();
}

TEST(LexillaApi, LibraryHasANameSpaceAndNoProperties) {
    EXPECT_STREQ(GetNameSpace(), "formulalex");
    EXPECT_STREQ(GetLibraryPropertyNames(), "");
    SetLibraryProperty("any.key", "value");  // accepted, ignored
    SetLibraryProperty(nullptr, nullptr);
    EXPECT_STREQ(GetLibraryPropertyNames(), "");
}

// Two lexers keep their own keyword lists.
TEST(LexillaApi, LexersStyleThroughTheInterface) {
    ILexer5 *with_keywords = AsLexer(CreateLexer("formula"));
    ILexer5 *without = AsLexer(CreateLexer("formula"));
    ASSERT_NE(with_keywords, nullptr);
    ASSERT_NE(without, nullptr);
    with_keywords->WordListSet(0, "ma");
    TestDocument a("MA;"), b("MA;");
    with_keywords->Lex(0, a.Length(), 0, &a);
    without->Lex(0, b.Length(), 0, &b);
    EXPECT_EQ(a.styles, std::string({TOKEN_KEYWORD1, TOKEN_KEYWORD1, TOKEN_OPERATOR}));
    EXPECT_EQ(b.styles, std::string({TOKEN_NAME, TOKEN_NAME, TOKEN_OPERATOR}));
    with_keywords->Release();
    without->Release();
}

}  // namespace
