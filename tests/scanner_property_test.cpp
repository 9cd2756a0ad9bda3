// SPDX-License-Identifier: MIT
// Properties over random bytes in every start condition: the tokens laid
// end to end give back the text up to its first NUL, no token is empty,
// every code is a token code, and where a text is cut into reads makes no
// difference.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "scan_helpers.h"

using formulalex::CMyLexer;
using namespace cases;

namespace {

// Random bytes, biased towards the bytes the rules care about so that
// strings, comments, names and numbers all occur.
std::string RandomText(std::mt19937 &rng, std::size_t max_len) {
    static const std::string interesting =
        "'\"{}\n\r\t /.0x1A_zCOLORSTICK#$&|=<>:\xD6\xD0\xE4\xB8\xAD\x80\xFF";
    std::string s(rng() % (max_len + 1), '\0');
    for (char &c : s) {
        c = (rng() % 2) ? interesting[rng() % interesting.size()] : static_cast<char>(rng() % 256);
    }
    return s;
}

void Begin(CMyLexer &lexer, int start) {
    if (start == kComment) lexer.BeginComment();
    if (start == kString) lexer.BeginString();
}

TEST(Property, TokensRebuildTheTextInEveryStartCondition) {
    std::mt19937 rng(20261222);
    for (int round = 0; round < 3000; ++round) {
        const std::string text = RandomText(rng, round < 2900 ? 64 : 20000);
        const std::string upto_nul = text.substr(0, text.find('\0'));
        for (int start : {kInitial, kString, kComment}) {
            CMyLexer lexer;
            lexer.SetLexString(text.c_str());
            Begin(lexer, start);
            std::string joined;
            for (int code; (code = lexer.YYLex()) != TOKEN_END;) {
                ASSERT_GT(code, TOKEN_END);
                ASSERT_LT(code, FORMULALEX_TOKEN_COUNT);
                ASSERT_GT(lexer.yyleng, 0);
                ASSERT_EQ(static_cast<int>(std::strlen(lexer.yytext)), lexer.yyleng)
                    << "yytext is NUL-terminated at its end";
                joined.append(lexer.yytext, static_cast<std::size_t>(lexer.yyleng));
                ASSERT_LE(joined.size(), upto_nul.size());
            }
            ASSERT_EQ(joined, upto_nul) << "start " << start << " text " << Escape(text);
        }
    }
}

TEST(Property, ReadBoundariesDoNotChangeTheTokens) {
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        std::string text = RandomText(rng, 3000);
        text = text.substr(0, text.find('\0'));
        const int start = static_cast<int>(rng() % 3);
        CMyLexer whole;
        whole.SetLexString(text.c_str());
        Begin(whole, start);
        const std::vector<Tok> expected = ScanAll(whole);
        const int chunk = 1 + static_cast<int>(rng() % 17);
        ChunkedLexer chunked(chunk);
        chunked.SetLexString(text.c_str());
        Begin(chunked, start);
        ASSERT_EQ(ScanAll(chunked), expected) << "chunk " << chunk << " text " << Escape(text);
    }
}

}  // namespace
