// SPDX-License-Identifier: MIT
// The grammar and keyword case tables, run through a scanner object with the
// start condition forced and the keyword sets loaded as Lex does.
#include <gtest/gtest.h>

#include <cctype>

#include "scan_helpers.h"

using formulalex::CMyLexer;
using namespace cases;

namespace {

// Runs each row of the grammar and keyword tables as its own parameterized test, then checks the
// condition left at the end of a text and the keyword lookup. Both suites go through RunCase,
// which gives each row a fresh lexer set up by Prepare, so no row sees another's state, and
// compares what ScanAll pulls with the row's expected tokens. The fixtures are empty and differ
// only in name, which tells in a failure which table the row came from.
class GrammarTest : public testing::TestWithParam<ScanCase> {};
class KeywordTest : public testing::TestWithParam<ScanCase> {};

void RunCase(const ScanCase &c) {
    CMyLexer lexer;
    Prepare(lexer, c);
    EXPECT_EQ(ScanAll(lexer), c.expected) << "input: \"" << Escape(c.input) << "\"";
    // Every later call stays at the end.
    EXPECT_EQ(lexer.YYLex(), TOKEN_END);
    EXPECT_EQ(lexer.YYLex(), TOKEN_END);
}

TEST_P(GrammarTest, GivesExactTokens) { RunCase(GetParam()); }
TEST_P(KeywordTest, GivesExactTokens) { RunCase(GetParam()); }

// gtest takes only letters, digits and underscores here and wants each name once in a suite. The
// index keeps names apart that turn out alike: "a+b" at 3 and "a-b" at 4 become 3_a_b and 4_a_b.
std::string CaseName(const testing::TestParamInfo<ScanCase> &info) {
    std::string name = std::to_string(info.index) + "_";
    for (const char *p = info.param.name; *p; ++p)
        name += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, GrammarTest, testing::ValuesIn(GrammarCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Table, KeywordTest, testing::ValuesIn(KeywordCases()), CaseName);

// Where the text ends, the start condition stays as the last rule left it.
TEST(EndOfText, LeavesTheStartCondition) {
    struct Row {
        Start start;
        const char *input;
        int condition;
    };
    const Row rows[] = {
        {kInitial, "", kInitial},     {kString, "", kString},        {kComment, "", kComment},
        {kInitial, "'abc", kString},  {kInitial, "'", kString},      {kInitial, "{abc", kComment},
        {kInitial, "{", kComment},    {kInitial, "'a\"b'", kString}, {kString, "\"", kInitial},
        {kComment, "}", kInitial},    {kInitial, "{a}", kInitial},   {kInitial, "'a'", kInitial},
        {kInitial, "'a\n", kInitial},
    };
    for (const Row &r : rows) {
        CMyLexer lexer;
        Prepare(lexer, {"", r.start, r.input, {}, nullptr, nullptr});
        ScanAll(lexer);
        EXPECT_EQ(lexer.Condition(), r.condition) << Escape(r.input);
        EXPECT_EQ(lexer.YYLex(), TOKEN_END);
        // The call that reports the end again must not reset the condition either.
        EXPECT_EQ(lexer.Condition(), r.condition) << Escape(r.input);
    }
}

TEST(IsKeyword, EmptySetsMatchNothing) {
    CMyLexer lexer;
    for (const char *text : {"MA", "ma", "", "\xD6\xD0"}) {
        EXPECT_FALSE(lexer.IsKeyword(0, text));
        EXPECT_FALSE(lexer.IsKeyword(1, text));
    }
}

TEST(IsKeyword, UpperCasesTheNameOnlyAndMatchesWhole) {
    CMyLexer lexer;
    const char *lists[2] = {"MA", nullptr};
    lexer.SetKeywords(lists);
    EXPECT_TRUE(lexer.IsKeyword(0, "ma"));
    EXPECT_TRUE(lexer.IsKeyword(0, "Ma"));
    EXPECT_TRUE(lexer.IsKeyword(0, "MA"));
    EXPECT_FALSE(lexer.IsKeyword(0, "MAX"));
    EXPECT_FALSE(lexer.IsKeyword(0, "M"));
    EXPECT_FALSE(lexer.IsKeyword(1, "MA"));
    // A set number outside 0 and 1 is answered with false, even for a word that set 0 holds.
    for (int set : {2, -1, 100}) EXPECT_FALSE(lexer.IsKeyword(set, "MA"));
}

TEST(IsKeyword, LeavesTheTokenTextAlone) {
    CMyLexer lexer;
    const char *lists[2] = {"MA", nullptr};
    lexer.SetKeywords(lists);
    lexer.SetLexString("ma");
    EXPECT_EQ(lexer.YYLex(), TOKEN_KEYWORD1);
    // The lookup matched "ma" against "MA", yet the caller still sees the name as it was written.
    EXPECT_STREQ(lexer.yytext, "ma");
}

}  // namespace
