// SPDX-License-Identifier: MIT
// A fatal error of a scanner that lives inside a host (HostedScanner): the
// scan ends where it stands and the message stays readable; the process and
// the scanner's memory come to no harm.  Also: a token longer than 1 GiB,
// which the buffer grows for on a 64-bit host.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>
#include <string>

#include "address_space_limit.h"
#include "engine_access.h"
#include "scanner/scanner.h"

using formulalex::CMyLexer;
using formulalex::EngineAccess;
using formulalex::FailureKind;
using formulalex::HostedScanner;
using formulalex::ScanFailure;

namespace {

// Hands out `size` bytes: `first`, then `fill` bytes, without holding them,
// so that a huge text costs the test no memory of its own.  A read can be
// made to fail, or to claim more than it was asked for.
class GeneratingScanner : public HostedScanner {
public:
    enum Fault { NONE, FAIL, CLAIM_TOO_MUCH };
    GeneratingScanner(char first, char fill, std::int64_t size, Fault fault = NONE)
        : first_(first), fill_(fill), size_(size), fault_(fault) {}

    int ReadInput(char *dest, std::int32_t *count_out, std::int32_t max) override {
        if (fault_ == FAIL) {
            *count_out = 0;
            return -1;
        }
        if (fault_ == CLAIM_TOO_MUCH) {
            *count_out = max + 1;
            return *count_out;
        }
        const std::int64_t left = size_ - given_;
        const std::int32_t count = left < max ? static_cast<std::int32_t>(left) : max;
        std::memset(dest, fill_, static_cast<std::size_t>(count));
        if (given_ == 0 && count > 0) dest[0] = first_;
        given_ += count;
        return *count_out = count;
    }

private:
    char first_, fill_;
    std::int64_t size_, given_ = 0;
    Fault fault_;
};

// After a failure: the end, on every call, with an empty text, and the
// failure's kind and message.
void ExpectEndedBy(CMyLexer &lexer, FailureKind kind, const char *message) {
    ASSERT_NE(lexer.Failure(), nullptr);
    EXPECT_STREQ(lexer.Failure(), message);
    ASSERT_TRUE(lexer.FailedBy().has_value());
    EXPECT_EQ(formulalex::KindOf(*lexer.FailedBy()), kind);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lexer.YYLex(), TOKEN_END);
        ASSERT_NE(lexer.yytext, nullptr);
        EXPECT_STREQ(lexer.yytext, "");
        EXPECT_EQ(lexer.yyleng, 0);
    }
    EXPECT_EQ(EngineAccess::Buffer(lexer), nullptr) << "the buffer is given back";
    EXPECT_TRUE(EngineAccess::Text(lexer).empty()) << "the text is given back";
}

TEST(HostedScannerFailure, FailedReadEndsTheScan) {
    GeneratingScanner lexer('A', 'A', 10, GeneratingScanner::FAIL);
    EXPECT_EQ(lexer.YYLex(), TOKEN_END);
    ExpectEndedBy(lexer, FailureKind::kFailedRead, "YY_INPUT() in flex scanner failed");
}

TEST(HostedScannerFailure, ReadClaimingMoreThanAskedEndsTheScan) {
    // The buffer has no room for more than was asked: such a count is a
    // failed read, never a licence to scan past the bytes held.
    GeneratingScanner lexer('A', 'A', 10, GeneratingScanner::CLAIM_TOO_MUCH);
    EXPECT_EQ(lexer.YYLex(), TOKEN_END);
    ExpectEndedBy(lexer, FailureKind::kFailedRead, "YY_INPUT() in flex scanner failed");
}

TEST(HostedScannerFailure, RefillInAStateNoScanReachesEndsTheScan) {
    struct Case {
        const char *text;
        void (*make_state)(CMyLexer &);  // after the first name
        FailureKind kind;
        const char *message;
    };
    const Case cases[] = {
        {"A B", EngineAccess::MissEndOfBuffer, FailureKind::kInternal,
         "fatal flex scanner internal error--end of buffer missed"},
        {"ABCD", EngineAccess::FillLargestBuffer, FailureKind::kTokenTooLong,
         "fatal error - scanner input buffer overflow"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        HostedScanner lexer;
        lexer.SetLexString(c.text);
        ASSERT_EQ(lexer.YYLex(), TOKEN_NAME);
        c.make_state(lexer);
        EXPECT_EQ(EngineAccess::Refill(lexer), EngineAccess::REFILL_FAILED);
        ExpectEndedBy(lexer, c.kind, c.message);
    }
}

TEST(HostedScannerFailure, EndScanFromOutsideTheEngine) {
    HostedScanner lexer;
    lexer.SetLexString("A B");
    ASSERT_EQ(lexer.YYLex(), TOKEN_NAME);
    lexer.EndScan(ScanFailure::kLexStringMemory);
    ExpectEndedBy(lexer, FailureKind::kOutOfMemory, "out of dynamic memory in SetLexString()");
    lexer.EndScan(ScanFailure::kTextMemory);
    EXPECT_STREQ(lexer.Failure(), "out of dynamic memory in SetLexString()")
        << "the first failure stays";
    lexer.SetLexString("C D");
    EXPECT_EQ(lexer.YYLex(), TOKEN_END) << "a new text does not restart a failed scan";
}

TEST(HostedScannerFailure, SoundScanHasNoFailure) {
    HostedScanner lexer;
    lexer.SetLexString("A");
    EXPECT_EQ(lexer.Failure(), nullptr);
    EXPECT_EQ(lexer.YYLex(), TOKEN_NAME);
    EXPECT_EQ(lexer.YYLex(), TOKEN_END);
    EXPECT_EQ(lexer.Failure(), nullptr);
}

#if !defined(FORMULALEX_NO_ADDRESS_SPACE_LIMIT)
using testing_support::InChildUnderCap;

TEST(HostedScannerOutOfMemoryDeathTest, BufferThatCannotGrowEndsTheScan) {
    // A 600 MB comment under a cap that the buffer's growth runs into.
    InChildUnderCap(std::size_t{400} << 20, [] {
        GeneratingScanner lexer('{', 'x', std::int64_t{600} << 20);
        if (lexer.YYLex() != TOKEN_COMMENT) return 1;
        if (lexer.YYLex() != TOKEN_END) return 2;
        if (lexer.Failure() == nullptr ||
            std::strcmp(lexer.Failure(), "out of dynamic memory in RefillBuffer()") != 0)
            return 3;
        if (lexer.YYLex() != TOKEN_END || lexer.yyleng != 0) return 4;
        return 0;
    });
}

TEST(HostedScannerOutOfMemoryDeathTest, BufferThatCannotBeCreatedEndsTheScan) {
    InChildUnderCap(std::size_t{64} << 20, [] {
        HostedScanner lexer;
        if (EngineAccess::CreateBuffer(lexer, 1 << 30) != nullptr) return 1;
        if (lexer.Failure() == nullptr ||
            std::strcmp(lexer.Failure(), "out of dynamic memory in YY_CMyLexer_CREATE_BUFFER()") !=
                0)
            return 2;
        lexer.SetLexString("A");
        return lexer.YYLex() == TOKEN_END ? 0 : 3;
    });
}
#endif

#if !defined(FORMULALEX_SANITIZE) && !defined(__SANITIZE_ADDRESS__)
// A brace comment of 1.1 GB: beyond 2^30 bytes the buffer keeps growing, up
// to the largest capacity a 32-bit length allows, so on a 64-bit host the
// comment is one token.  (Left out under the sanitizers and valgrind: the
// buffer alone is 2 GiB.)
TEST(PathologicalGrowth, TokenOverOneGibibyteScansWhole) {
    if (sizeof(void *) < 8) GTEST_SKIP() << "a 32-bit host has no room for such a buffer";
    const std::int64_t size = 1100000000;
    GeneratingScanner lexer('{', 'x', size);
    ASSERT_EQ(lexer.YYLex(), TOKEN_COMMENT);
    EXPECT_EQ(lexer.yyleng, 1);
    ASSERT_EQ(lexer.YYLex(), TOKEN_COMMENT);
    EXPECT_EQ(lexer.yyleng, size - 1);
    EXPECT_EQ(lexer.yytext[0], 'x');
    EXPECT_EQ(lexer.yytext[size - 2], 'x');
    EXPECT_EQ(lexer.yytext[size - 1], '\0');
    EXPECT_EQ(lexer.YYLex(), TOKEN_END);
    EXPECT_EQ(lexer.Failure(), nullptr);
}

// The longest token a 32-bit yyleng gives, 2^31 - 3 bytes, scans whole, at
// the end of the text as before another token; a byte more is too long, as
// the header says.  (A brace comment's body of that length, after its
// brace, then its closing brace or the end.)
TEST(PathologicalGrowth, InPlaceTokenOfTheLongestLengthScans) {
    if (sizeof(void *) < 8) GTEST_SKIP() << "a 32-bit host has no room for such a text";
    const std::size_t longest = static_cast<std::size_t>(formulalex::kMaxBufferSize);
    struct Case {
        std::size_t body;
        bool closed;
    } cases[] = {{longest, false}, {longest, true}, {longest + 1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.body) + (c.closed ? ", then a brace" : ", at the end"));
        const std::size_t size = 1 + c.body + (c.closed ? 1 : 0);
        std::vector<char> text(size + 2, 'x');
        text[0] = '{';
        if (c.closed) text[size - 1] = '}';
        text[size] = text[size + 1] = '\0';
        formulalex::InPlaceScanner lexer;
        lexer.ScanBytes(text.data(), text.data() + size);
        ASSERT_EQ(lexer.YYLex(), TOKEN_COMMENT);
        if (c.body > longest) {
            EXPECT_EQ(lexer.YYLex(), TOKEN_END);
            ExpectEndedBy(lexer, FailureKind::kTokenTooLong,
                          "fatal error - scanner input buffer overflow");
            continue;
        }
        ASSERT_EQ(lexer.YYLex(), TOKEN_COMMENT);
        EXPECT_EQ(static_cast<std::size_t>(lexer.yyleng), longest);
        if (c.closed) {
            EXPECT_EQ(lexer.YYLex(), TOKEN_COMMENT_END);
        }
        EXPECT_EQ(lexer.YYLex(), TOKEN_END);
        EXPECT_EQ(lexer.Failure(), nullptr);
    }
}

// A text scanned in place needs no buffer, but yyleng is 32-bit: a comment
// body of 2^31 - 1 bytes is longer than any token may be, and ends the scan
// as a full buffer does, after the brace; through the batch call alike.
TEST(PathologicalGrowth, InPlaceTokenOverTheLengthLimitEndsTheScan) {
    if (sizeof(void *) < 8) GTEST_SKIP() << "a 32-bit host has no room for such a text";
    const std::size_t body = std::size_t{1} << 31;
    std::vector<char> text(body + 3, 'x');
    text[0] = '{';
    text[body + 1] = text[body + 2] = '\0';
    for (const bool batch : {false, true}) {
        formulalex::InPlaceScanner lexer;
        lexer.ScanBytes(text.data(), text.data() + body + 1);
        if (batch) {
            unsigned char codes[4];
            ASSERT_EQ(lexer.ScanTokens(codes, nullptr, nullptr, 4, text.data()), 1u);
            EXPECT_EQ(codes[0], TOKEN_COMMENT);
        } else {
            ASSERT_EQ(lexer.YYLex(), TOKEN_COMMENT);
            EXPECT_EQ(lexer.YYLex(), TOKEN_END);
        }
        ExpectEndedBy(lexer, FailureKind::kTokenTooLong,
                      "fatal error - scanner input buffer overflow");
    }
}
#endif

}  // namespace
