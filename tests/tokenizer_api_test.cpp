// SPDX-License-Identifier: MIT
// The exported tokenizer entry points, through the shared library: the
// grammar table on the tokenizer road, the lifecycle of a handle, and null
// handles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "address_space_limit.h"
#include "scan_helpers.h"
#include "formulalex.h"

using namespace cases;

namespace {

struct Handle {
    void *h = LexInit();
    ~Handle() { LexUninit(h); }
};

TEST(TokenizerApi, GrammarTableFromInitial) {
    int run = 0;
    for (const ScanCase &c : GrammarCases()) {
        if (c.start != kInitial) continue;  // the tokenizer road always starts in INITIAL
        Handle s;
        SetLexString(s.h, c.input.c_str());
        EXPECT_EQ(ScanHandle(s.h), c.expected) << c.name;
        ++run;
    }
    EXPECT_GT(run, 50);
}

// A handle's first text is a whole text: a byte-order mark begins it as a
// TOKEN_SPACE token, and a text given after it is no start.
TEST(TokenizerApi, MarkCasesFromInitial) {
    for (const ScanCase &c : MarkCases()) {
        if (c.start != kInitial) continue;
        Handle s;
        SetLexString(s.h, c.input.c_str());
        EXPECT_EQ(ScanHandle(s.h), c.expected) << c.name;
    }
    Handle s;
    SetLexString(s.h, "A ");
    EXPECT_EQ(YYLex(s.h), TOKEN_NAME);
    SetLexString(s.h, "\xEF\xBB\xBF");
    EXPECT_EQ(ScanHandle(s.h),
              (std::vector<Tok>{{TOKEN_SPACE, " "}, {TOKEN_NAME, "\xEF\xBB\xBF"}}));
}

TEST(TokenizerApi, NamesAreNeverKeywordsOnThisRoad) {
    Handle s;
    SetLexString(s.h, "MA ema DRAWTEXT");
    EXPECT_EQ(ScanHandle(s.h), (std::vector<Tok>{{TOKEN_NAME, "MA"},
                                                 {TOKEN_SPACE, " "},
                                                 {TOKEN_NAME, "ema"},
                                                 {TOKEN_SPACE, " "},
                                                 {TOKEN_KEYWORD2, "DRAWTEXT"}}));
}

TEST(TokenizerApi, TextAndLengthAcrossTheLifecycle) {
    Handle s;
    EXPECT_EQ(YYText(s.h), nullptr);
    EXPECT_EQ(YYLeng(s.h), 0);
    SetLexString(s.h, "A");
    EXPECT_EQ(YYText(s.h), nullptr);
    EXPECT_EQ(YYLeng(s.h), 0);
    EXPECT_EQ(YYLex(s.h), TOKEN_NAME);
    EXPECT_STREQ(YYText(s.h), "A");
    EXPECT_EQ(YYLeng(s.h), 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(YYLex(s.h), TOKEN_END);
        ASSERT_NE(YYText(s.h), nullptr);
        EXPECT_STREQ(YYText(s.h), "");
        EXPECT_EQ(YYLeng(s.h), 1) << "the length of the last end-of-buffer match";
    }
}

TEST(TokenizerApi, TextStaysValidUntilTheNextCall) {
    Handle s;
    SetLexString(s.h, "abc def");
    ASSERT_EQ(YYLex(s.h), TOKEN_NAME);
    const char *text = YYText(s.h);
    SetLexString(s.h, "zzz");  // neither moves nor changes the current token
    EXPECT_EQ(YYText(s.h), text);
    EXPECT_STREQ(text, "abc");
}

TEST(TokenizerApi, EmptyTextAndNoText) {
    {
        Handle s;
        SetLexString(s.h, "");
        EXPECT_EQ(YYLex(s.h), TOKEN_END);
    }
    {
        Handle s;  // no SetLexString at all
        EXPECT_EQ(YYLex(s.h), TOKEN_END);
        SetLexString(s.h, "A");
        EXPECT_EQ(YYLex(s.h), TOKEN_END) << "a finished scanner stays finished";
    }
}

TEST(TokenizerApi, OnlyTheLastTextBeforeScanningCounts) {
    Handle s;
    SetLexString(s.h, "first");
    SetLexString(s.h, "second");
    EXPECT_EQ(ScanHandle(s.h), (std::vector<Tok>{{TOKEN_NAME, "second"}}));
}

// A text given in mid-scan continues the buffered one until the scanner has
// read to the end of what it holds; from then on a new text is ignored, even
// while tokens of the old one are still to come or before TOKEN_END.
TEST(TokenizerApi, MidScanTextCountsOnlyBeforeTheEndHasBeenRead) {
    struct Case {
        const char *first;
        int taken;  // tokens of the first text scanned before the second text
        const char *second;
        std::vector<Tok> rest;
    };
    const Case cases[] = {
        {"A B", 1, "C", {{TOKEN_SPACE, " "}, {TOKEN_NAME, "BC"}}},
        {"'ab'", 2, "C", {{TOKEN_STRING_END, "'"}, {TOKEN_NAME, "C"}}},
        {"A", 1, "B", {}},   // the name ends only at the end of its text
        {"A;", 2, "B", {}},  // after the last token, before TOKEN_END
        {"12", 1, "3", {}},
    };
    for (const Case &c : cases) {
        Handle s;
        SetLexString(s.h, c.first);
        for (int i = 0; i < c.taken; ++i) ASSERT_NE(YYLex(s.h), TOKEN_END) << c.first;
        SetLexString(s.h, c.second);
        EXPECT_EQ(ScanHandle(s.h), c.rest) << c.first << " then " << c.second;
    }
}

TEST(TokenizerApi, TheCallerMayFreeItsTextAtOnce) {
    Handle s;
    char *text = static_cast<char *>(std::malloc(8));
    std::strcpy(text, "x+1");
    SetLexString(s.h, text);
    std::memset(text, '?', 3);
    std::free(text);
    EXPECT_EQ(ScanHandle(s.h),
              (std::vector<Tok>{{TOKEN_NAME, "x"}, {TOKEN_OPERATOR, "+"}, {TOKEN_NUMBER, "1"}}));
}

TEST(TokenizerApi, NullHandlesAndTextsAreHarmless) {
    LexUninit(nullptr);
    SetLexString(nullptr, "A");
    SetLexString(nullptr, nullptr);
    EXPECT_EQ(YYLex(nullptr), TOKEN_END);
    EXPECT_EQ(YYText(nullptr), nullptr);
    EXPECT_EQ(YYLeng(nullptr), 0);
    Handle s;
    SetLexString(s.h, nullptr);
    EXPECT_EQ(YYLex(s.h), TOKEN_END);
}

TEST(TokenizerApi, ManyHandlesAreIndependent) {
    Handle a, b;
    SetLexString(a.h, "{open");
    SetLexString(b.h, "x}");
    EXPECT_EQ(YYLex(a.h), TOKEN_COMMENT);
    EXPECT_EQ(YYLex(b.h), TOKEN_NAME);
    EXPECT_EQ(YYLex(a.h), TOKEN_COMMENT);
    EXPECT_STREQ(YYText(a.h), "open");
    EXPECT_EQ(YYLex(b.h), TOKEN_INVALID);
}

#if !defined(FORMULALEX_NO_ADDRESS_SPACE_LIMIT)
// In a child process under an address-space cap: a 200 MB brace comment
// whose copy cannot be had (little headroom), or whose scan runs out of
// memory as the buffer grows (more).  Either way the scan ends, with
// TOKEN_END on every later call and an empty text, and the process lives.
// Under a cap on the address space: a text whose copy cannot be had ends
// the scan, not the process; a text that can be copied scans whole, its
// 200 MB comment body included, with no memory beyond the copy.
TEST(TokenizerApiOutOfMemoryDeathTest, FailureEndsTheScanNotTheProcess) {
    struct Case {
        std::size_t headroom;
        std::vector<int> codes;  // before the end
        int length_at_end;       // 0 after a failure, 1 after the end of the text
    };
    const Case cases[] = {
        {std::size_t{100} << 20, {}, 0},
        {std::size_t{300} << 20, {TOKEN_COMMENT, TOKEN_COMMENT}, 1},
    };
    const std::string text = "{" + std::string((200 << 20) - 1, 'x');
    for (const Case &c : cases) {
        SCOPED_TRACE(c.headroom);
        testing_support::InChildUnderCap(c.headroom, [&] {
            void *h = LexInit();
            SetLexString(h, text.c_str());
            std::vector<int> codes;
            for (int code; (code = YYLex(h)) != TOKEN_END;) codes.push_back(code);
            bool ok = codes == c.codes;
            for (int i = 0; i < 3; ++i)
                ok = ok && YYLex(h) == TOKEN_END && YYText(h) != nullptr && *YYText(h) == '\0' &&
                     YYLeng(h) == c.length_at_end;
            LexUninit(h);
            return ok ? 0 : 1;
        });
    }
}
#endif

}  // namespace
