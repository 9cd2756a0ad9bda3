// SPDX-License-Identifier: MIT
// The engine and its input buffer: reads in chunks, tokens across reads,
// tokens longer than the buffer, the end-of-file status machine, the fatal
// errors, and no allocation per token.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <new>
#include <random>

#include "address_space_limit.h"
#include "engine_access.h"
#include "scan_helpers.h"

using formulalex::CMyLexer;
using formulalex::EngineAccess;
using formulalex::EOF_DONE;
using formulalex::EOF_PENDING;
using namespace cases;

// Counts every allocation through operator new in this test program.
// (GCC cannot see that the replaced new and delete below are a pair.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<long> g_allocations{0};
// This replaces the allocator for the whole program, so gtest's and the tests' own strings count
// too; a test must compare the counter only around code that makes none. The default array form
// calls this one and is counted with it. malloc(0) may return null without having failed, hence
// the request for at least 1 byte.
void *operator new(std::size_t size) {
    ++g_allocations;
    if (void *p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The memory comes from malloc, so it must go back through free. The sized form below needs the
// same replacement, since the compiler may call either one.
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

namespace {

// Records the size asked for by every read, and can hand out fewer bytes
// than asked to move the read boundaries around.
class RecordingLexer : public CMyLexer {
public:
    explicit RecordingLexer(int chunk = INT_MAX) : chunk_(chunk) {}
    int ReadInput(char *dest, std::int32_t *count_out, std::int32_t max) override {
        // Noted before the cut to chunk_, so `asked` shows the room the engine offered while `got`
        // shows what the read delivered. With the default chunk of INT_MAX nothing is cut.
        asked.push_back(max);
        const int r = CMyLexer::ReadInput(dest, count_out, max < chunk_ ? max : chunk_);
        got.push_back(r);
        return r;
    }
    std::vector<int> asked, got;

private:
    int chunk_;
};

// Tokens cover the text without gaps, so the joined texts must equal the input; a byte lost or
// scanned twice at a read boundary shows up as a difference.
std::string Join(const std::vector<Tok> &tokens) {
    std::string s;
    for (const Tok &t : tokens) s += t.text;
    return s;
}

// A formula-like text of about `size` bytes with tokens of every kind.
std::string Formula(std::size_t size, unsigned seed) {
    static const char *const pieces[] = {"MA5",
                                         ":=",
                                         "MA(CLOSE,5)",
                                         ";",
                                         " ",
                                         "\n",
                                         "{note}",
                                         "'str'",
                                         "COLORRED",
                                         "0x1F",
                                         "12.5",
                                         "// line\n",
                                         "\xD6\xD0\xCE\xC4",
                                         "\xE4\xB8\xAD",
                                         "LINETHICK2",
                                         "$",
                                         "##",
                                         "&&",
                                         "COLORFF00FF",
                                         "12abc",
                                         "?",
                                         "\r\n",
                                         "{a\nb}",
                                         "\"x\"",
                                         "STICK"};
    // A fixed seed gives the same text on every run, and taking the generator's output modulo the
    // table size avoids the standard distributions, whose results differ between libraries. Pieces
    // are appended whole and with nothing between them, so the text can run past `size` by less
    // than one piece and a token can span several pieces.
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < size) s += pieces[rng() % (sizeof pieces / sizeof *pieces)];
    return s;
}

TEST(Reads, EmptyTextMakesOneReadAndEnds) {
    RecordingLexer lexer;
    lexer.SetLexString("");
    EXPECT_EQ(lexer.YYLex(), TOKEN_END);
    // The first read already comes back empty and no text is waiting, so the status goes straight
    // to EOF_DONE without a second read.
    EXPECT_EQ(lexer.asked, std::vector<int>({8192}));
    EXPECT_EQ(EngineAccess::Buffer(lexer)->eof_status, EOF_DONE);
}

TEST(Reads, OneNameGoesThroughPendingToDone) {
    RecordingLexer lexer;
    lexer.SetLexString("A");
    EXPECT_EQ(lexer.YYLex(), TOKEN_NAME);
    EXPECT_STREQ(lexer.yytext, "A");
    // A name may go on after the bytes held, so the engine has to read again before it can return
    // "A". That read gives 0 and leaves the status at EOF_PENDING: the input is used up, but a
    // token was still to be delivered. The next call moves to EOF_DONE.
    EXPECT_EQ(lexer.got, std::vector<int>({1, 0}));
    EXPECT_EQ(EngineAccess::Buffer(lexer)->eof_status, EOF_PENDING);
    EXPECT_EQ(lexer.YYLex(), TOKEN_END);
    EXPECT_EQ(lexer.got.size(), 2u) << "no read after one came back empty";
    EXPECT_EQ(EngineAccess::Buffer(lexer)->eof_status, EOF_DONE);
    EXPECT_EQ(lexer.YYLex(), TOKEN_END);
    EXPECT_EQ(lexer.got.size(), 2u);
}

// The wrap hook is asked when the input is used up, whatever the condition
// the text ends in, and not before: the scan then ends.
TEST(Reads, WrapIsAskedAtTheEndOfTheInput) {
    // The loop below calls YYLex in its condition, so the count is checked after every token
    // except the end; a hook called too early fails there, one called twice fails after the loop.
    class WrapCounter : public CMyLexer {
    public:
        void Wrap() override { ++wraps; }
        int wraps = 0;
    };
    for (const char *text : {"", "A", "A:='open", "{open", "MA(C,5);\n"}) {
        SCOPED_TRACE(text);
        WrapCounter lexer;
        lexer.SetLexString(text);
        while (lexer.YYLex() != TOKEN_END) EXPECT_EQ(lexer.wraps, 0);
        EXPECT_EQ(lexer.wraps, 1);
    }
}

TEST(Reads, LongTextIsReadInChunksAndScansAsIfWhole) {
    const std::string text = Formula(20000, 1);
    RecordingLexer lexer;
    lexer.SetLexString(text.c_str());
    const std::vector<Tok> tokens = ScanAll(lexer);
    EXPECT_EQ(Join(tokens), text);
    // Two reads of 8192 bytes give 16384, less than the 20000 bytes of text, so at least a third
    // is needed.
    ASSERT_GE(lexer.asked.size(), 3u);
    for (int asked : lexer.asked) EXPECT_LE(asked, 8192);
    EXPECT_EQ(lexer.asked[0], 8192);

    // Handing the text out in small pieces moves every read boundary; the
    // tokens must not change.
    for (int chunk : {1, 2, 3, 7, 100, 4095}) {
        // Chunk 1 puts a read boundary between every two bytes, inside multi-byte characters and
        // two-character operators as well.
        RecordingLexer slow(chunk);
        slow.SetLexString(text.c_str());
        EXPECT_EQ(ScanAll(slow), tokens) << "chunk " << chunk;
    }
}

TEST(Reads, WordStraddlingTheReadBoundary) {
    // The first read ends 8,192 bytes into the text; put names, a colour
    // word and a number across that boundary at every offset.
    for (const std::string word : {"ABCDEFGH", "COLORLIMAGENTA", "123456.75", "\xD6\xD0\xCE\xC4"}) {
        for (std::size_t back = 1; back < word.size(); ++back) {
            // The spaces and the line feed take 8192 - back bytes, so exactly `back` bytes of the
            // word fall into the first read. For "ABCDEFGH" and back = 3 the word starts at 8189:
            // "ABC" comes with the first read, "DEFGH" with the second.
            std::string text(8192 - back - 1, ' ');
            text += "\n" + word + ";";
            CMyLexer lexer;
            lexer.SetLexString(text.c_str());
            std::vector<Tok> tokens = ScanAll(lexer);
            ASSERT_GE(tokens.size(), 2u);
            // The closing ";" is the last token, so the word must be the one before it. Had the
            // boundary split it, only its tail would stand here.
            EXPECT_EQ(tokens[tokens.size() - 2].text, word) << back;
            CMyLexer whole;
            whole.SetLexString((word + ";").c_str());
            // The expected code comes from a scanner that gets the word at the very start of its
            // text, far from any boundary.
            EXPECT_EQ(tokens[tokens.size() - 2].code, whole.YYLex()) << back;
        }
    }
}

TEST(Reads, ReadSizeShrinksByThePartialToken) {
    // A partial token of L bytes leaves room for min(8192, 16382 - L).
    std::string text(8192 - 10, ' ');
    // The first read takes 8182 spaces and 10 letters. With L = 10 there is room for 16372, so the
    // next read is held to 8192. The partial name is then 8202 bytes long, which leaves 8180 for
    // the third read.
    text += std::string(9000, 'A');
    RecordingLexer lexer;
    lexer.SetLexString(text.c_str());
    ScanAll(lexer);
    ASSERT_GE(lexer.asked.size(), 2u);
    EXPECT_EQ(lexer.asked[1], 8192);  // L = 10
    ASSERT_GE(lexer.asked.size(), 3u);
    EXPECT_EQ(lexer.asked[2], 16382 - (10 + 8192));
}

TEST(LongTokens, NameFillingTheBufferIsOneToken) {
    // The lengths lie just below, at and just above the 16382 bytes at which a partial token
    // leaves no room to read, and then far beyond it.
    for (std::size_t length : {16381u, 16382u, 16383u, 40000u}) {
        const std::string name(length, 'N');
        CMyLexer lexer;
        lexer.SetLexString((name + " x").c_str());
        const std::vector<Tok> tokens = ScanAll(lexer);
        ASSERT_EQ(tokens.size(), 3u) << length;
        EXPECT_EQ(tokens[0], (Tok{TOKEN_NAME, name}));
        EXPECT_EQ(tokens[2], (Tok{TOKEN_NAME, "x"}));
    }
}

TEST(LongTokens, LongNameAtTheEndOfTheText) {
    // At this length the name leaves no room for another read, and only a read can tell that the
    // text is over. The name must still come out whole.
    const std::string name(16382, 'N');
    CMyLexer lexer;
    lexer.SetLexString(name.c_str());
    EXPECT_EQ(ScanAll(lexer), (std::vector<Tok>{{TOKEN_NAME, name}}));
}

TEST(LongTokens, LongBodiesAreOneTokenEach) {
    const std::string body(100000, 'c');
    struct Row {
        std::string text;
        std::vector<Tok> expected;
    };
    // In a brace comment or a string the delimiters are tokens of their own, while a line comment
    // keeps its slashes and leaves out the line feed. The second row leaves the comment open, so
    // the body is ended by the text alone.
    const Row rows[] = {
        {"{" + body + "}x",
         {{TOKEN_COMMENT, "{"},
          {TOKEN_COMMENT, body},
          {TOKEN_COMMENT_END, "}"},
          {TOKEN_NAME, "x"}}},
        {"{" + body, {{TOKEN_COMMENT, "{"}, {TOKEN_COMMENT, body}}},
        {"'" + body + "'", {{TOKEN_STRING, "'"}, {TOKEN_STRING, body}, {TOKEN_STRING_END, "'"}}},
        {"//" + body + "\n", {{TOKEN_COMMENT, "//" + body}, {TOKEN_NEWLINE, "\n"}}},
        {"0x" + std::string(50000, 'F'), {{TOKEN_NUMBER, "0x" + std::string(50000, 'F')}}},
    };
    for (const Row &r : rows) {
        RecordingLexer lexer;
        lexer.SetLexString(r.text.c_str());
        EXPECT_EQ(ScanAll(lexer), r.expected);
        // A buffer that has grown has more room, but a single read still asks for no more than
        // 8192 bytes.
        for (int asked : lexer.asked) EXPECT_LE(asked, 8192);
    }
}

TEST(LongTokens, BufferGrowsByDoubling) {
    CMyLexer lexer;
    lexer.SetLexString(("{" + std::string(70000, 'c') + "}").c_str());
    EXPECT_EQ(lexer.YYLex(), TOKEN_COMMENT);
    EXPECT_EQ(EngineAccess::Buffer(lexer)->buf_size, 16384);
    EXPECT_EQ(lexer.YYLex(), TOKEN_COMMENT);
    EXPECT_EQ(lexer.yyleng, 70000);
    // 16384 doubles to 32768, 65536 and 131072; 65536 is still too small for a token of 70000
    // bytes. The brace before it fitted into the first size.
    EXPECT_EQ(EngineAccess::Buffer(lexer)->buf_size, 131072);
}

TEST(SetLexStringMidScan, ContinuesTheBufferedText) {
    CMyLexer lexer;
    lexer.SetLexString("A B");
    EXPECT_EQ(lexer.YYLex(), TOKEN_NAME);
    // Only "A" has been taken, so " B" is still to come. The new text goes right behind it with no
    // break between them, which makes "B" and "CD" the single name "BCD".
    lexer.SetLexString("CD E");
    EXPECT_EQ(ScanAll(lexer),
              (std::vector<Tok>{
                  {TOKEN_SPACE, " "}, {TOKEN_NAME, "BCD"}, {TOKEN_SPACE, " "}, {TOKEN_NAME, "E"}}));
}

TEST(SetLexStringMidScan, AfterTheInputRanDryHasNoEffect) {
    CMyLexer lexer;
    lexer.SetLexString("A");
    EXPECT_EQ(lexer.YYLex(), TOKEN_NAME);
    // Finding the end of "A" took a read that came back empty. No read follows such a one, so the
    // new text is never fetched.
    lexer.SetLexString("CD E");
    EXPECT_EQ(lexer.YYLex(), TOKEN_END);
}

// A first text longer than one read: a second text given after its first
// token goes behind all of the rest, read or not, whether the scanner reads
// in chunks or scans in place.
TEST(SetLexStringMidScan, NothingOfTheFirstTextIsLost) {
    // X and Y are the last two bytes of a full first read, so the name ends exactly at the
    // boundary and 808 spaces are still unread when the second text arrives.
    std::string first(9000, ' ');
    first[8190] = 'X';
    first[8191] = 'Y';
    RecordingLexer whole, chunked(5);
    formulalex::InPlaceScanner in_place;
    for (CMyLexer *lexer : {static_cast<CMyLexer *>(&whole), static_cast<CMyLexer *>(&chunked),
                            static_cast<CMyLexer *>(&in_place)}) {
        lexer->SetLexString(first.c_str());
        EXPECT_EQ(lexer->YYLex(), TOKEN_SPACE);
        lexer->SetLexString("Z!");
        const std::vector<Tok> tokens = ScanAll(*lexer);
        // One space is taken before the second text is set. That leaves 8189 single spaces, "XY",
        // 9000 - 8192 = 808 more spaces, then "Z" and "!": 9000 tokens in all.
        ASSERT_EQ(tokens.size(), 8189u + 1u + 808u + 2u);
        EXPECT_EQ(tokens[8189], (Tok{TOKEN_NAME, "XY"}));
        EXPECT_EQ(tokens[8190], (Tok{TOKEN_SPACE, " "}));
        EXPECT_EQ(tokens[8998], (Tok{TOKEN_NAME, "Z"}));
        EXPECT_EQ(tokens[8999], (Tok{TOKEN_OPERATOR, "!"}));
        EXPECT_EQ(Join(tokens), first.substr(1) + "Z!");
    }
}

TEST(NoAllocationPerToken, OnlyTheFirstCallAndGrowthAllocate) {
    const std::string text = Formula(200000, 7);
    CMyLexer lexer;
    lexer.SetLexString(text.c_str());
    ASSERT_NE(lexer.YYLex(), TOKEN_END);
    // Taken after the first call, which may allocate the buffer. The loop below counts tokens
    // instead of using ScanAll, whose strings and vector would allocate themselves.
    const long before = g_allocations.load();
    int tokens = 0;
    while (lexer.YYLex() != TOKEN_END) ++tokens;
    // Without this, a scan that stopped early would pass the allocation check having tested almost
    // nothing.
    EXPECT_GT(tokens, 10000);
    EXPECT_EQ(g_allocations.load(), before);
}

TEST(NoAllocationPerToken, KeywordLookupsDoNotAllocate) {
    std::string text;
    // The 300-letter name is too long for the space a std::string keeps inside itself, so a lookup
    // that copied the name into one would be counted.
    for (int i = 0; i < 2000; ++i) text += "ma ema close " + std::string(300, 'L') + " ";
    CMyLexer lexer;
    const char *lists[2] = {"MA EMA", "CLOSE"};
    lexer.SetKeywords(lists);
    lexer.SetLexString(text.c_str());
    ASSERT_EQ(lexer.YYLex(), TOKEN_KEYWORD1);
    const long before = g_allocations.load();
    int keywords = 0;
    for (int code; (code = lexer.YYLex()) != TOKEN_END;)
        keywords += code == TOKEN_KEYWORD1 || code == TOKEN_KEYWORD2;
    // Each of the 2000 rounds has three listed words, and the first "ma" was already taken by the
    // assertion above. The long name is in neither list.
    EXPECT_EQ(keywords, 2000 * 3 - 1);
    EXPECT_EQ(g_allocations.load(), before);
}

// ---- Fatal errors: the exact message and a line feed on stderr, status 1. ----

TEST(FatalErrorDeathTest, FailedReadStopsTheProcess) {
    class FailingReader : public CMyLexer {
    public:
        int ReadInput(char *, std::int32_t *count_out, std::int32_t) override {
            *count_out = 0;
            return -1;
        }
    };
    // A fatal error in a plain CMyLexer exits the process, so the block runs in a child process
    // and the test program goes on. The pattern is anchored at both ends: anything else on stderr,
    // before or after the message, fails the test.
    EXPECT_EXIT(
        {
            FailingReader lexer;
            lexer.SetLexString("A");
            lexer.YYLex();
        },
        testing::ExitedWithCode(1), "^YY_INPUT\\(\\) in flex scanner failed\n$");
}

TEST(FatalErrorDeathTest, EndOfBufferMissed) {
    EXPECT_EXIT(
        {
            CMyLexer lexer;
            lexer.SetLexString("A");
            lexer.YYLex();
            EngineAccess::MissEndOfBuffer(lexer);
            EngineAccess::Refill(lexer);
        },
        testing::ExitedWithCode(1), "^fatal flex scanner internal error--end of buffer missed\n$");
}

TEST(FatalErrorDeathTest, BufferThatCannotGrowOverflows) {
    // Refill is called directly on the prepared state, since a real text that got there would have
    // to fill the largest buffer.
    EXPECT_EXIT(
        {
            CMyLexer lexer;
            lexer.SetLexString("ABCD");
            lexer.YYLex();
            EngineAccess::FillLargestBuffer(lexer);
            EngineAccess::Refill(lexer);
        },
        testing::ExitedWithCode(1), "^fatal error - scanner input buffer overflow\n$");
}

#if !defined(FORMULALEX_NO_ADDRESS_SPACE_LIMIT)
TEST(FatalErrorDeathTest, BufferAllocationFailure) {
    // The cap is set inside the lambda, which runs in the child only, so later tests keep their
    // memory. A buffer of 1 GiB cannot fit under 64 MiB. Status 90 differs from the expected 1, so
    // a cap that could not be set is not mistaken for the fatal error.
    auto create_with_little_memory = [] {
        if (!testing_support::LimitAddressSpace(std::size_t{64} << 20)) std::_Exit(90);
        CMyLexer lexer;
        EngineAccess::CreateBuffer(lexer, 1 << 30);
    };
    EXPECT_EXIT(create_with_little_memory(), testing::ExitedWithCode(1),
                "^out of dynamic memory in YY_CMyLexer_CREATE_BUFFER\\(\\)\n$");
}
#endif

TEST(FatalErrorDeathTest, HookWritesMessageAndLineFeed) {
    // An action number the tables cannot produce is reported through the
    // same hook; it cannot be provoked from outside, so the hook is checked.
    EXPECT_EXIT(CMyLexer().FatalError("fatal flex scanner internal error--no action found"),
                testing::ExitedWithCode(1),
                "^fatal flex scanner internal error--no action found\n$");
}

}  // namespace
