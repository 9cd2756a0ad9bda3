// SPDX-License-Identifier: MIT
// The editor entry points, through the shared library, against a stand-in
// editor: the messages Lex sends, how it resumes from the initial style, and
// what it styles.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>

#include "address_space_limit.h"
#include "case_tables.h"
#include "formulalex.h"
#include "support/stand_in_editor.h"

using namespace cases;
using Message = StandInEditor::Message;

namespace {

// The editor's message numbers, written out here rather than taken from the
// library, so that a wrong number in the library fails these tests.
constexpr unsigned kRange = 2162, kStart = 2032, kSet = 2033;

void LexAll(StandInEditor &editor, int init_style, const char *w0 = nullptr,
            const char *w1 = nullptr) {
    char *words[2] = {const_cast<char *>(w0), const_cast<char *>(w1)};
    Lex(0, 0, static_cast<int>(editor.document.size()), init_style, words, editor.window(),
        nullptr);
}

TEST(EditorEntryPoints, OneLexerNamedFormula) {
    EXPECT_EQ(GetLexerCount(), 1);
    for (unsigned index : {0u, 1u, 7u}) {
        char name[100];
        std::memset(name, 'x', sizeof name);
        EXPECT_EQ(GetLexerName(index, name, sizeof name), 0);
        EXPECT_STREQ(name, "FORMULA");
        EXPECT_EQ(name[8], 'x') << "nothing written past the NUL";
    }
    char exact[8];
    EXPECT_EQ(GetLexerName(0, exact, 8), 0);
    EXPECT_EQ(std::string(exact, 8), std::string("FORMULA\0", 8));
}

TEST(EditorEntryPoints, ShortNameBufferIsLeftEmptyNotTruncated) {
    char small[7];
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(GetLexerName(0, small, 7), 1);
    EXPECT_EQ(small[0], '\0');
    EXPECT_EQ(std::string(small + 1, 6), "xxxxxx");
    char one = 'x';
    EXPECT_EQ(GetLexerName(0, &one, 1), 1);
    EXPECT_EQ(one, '\0');
    char untouched = 'x';
    EXPECT_EQ(GetLexerName(0, &untouched, 0), 1);
    EXPECT_EQ(GetLexerName(0, &untouched, -5), 1);
    EXPECT_EQ(untouched, 'x');
    EXPECT_EQ(GetLexerName(0, nullptr, 100), 1);
}

TEST(EditorEntryPoints, FoldDoesNothingAndStatusIsEmptyWithoutAFailure) {
    StandInEditor editor("{a\nb}", 3);
    char *words[2] = {nullptr, nullptr};
    Fold(0, 0, 5, 0, words, editor.window(), nullptr);
    EXPECT_TRUE(editor.log.empty()) << "Fold sends nothing";
    EXPECT_EQ(editor.styles, std::vector<unsigned char>(5, 3)) << "Fold styles nothing";
    LexAll(editor, 0);
    char text[32];
    std::memset(text, 'x', sizeof text);
    GetLexerStatusText(0, text, sizeof text);
    EXPECT_EQ(editor.log.size(), 1u + 2 * 3) << "Lex styles 3 tokens";
    EXPECT_EQ(text[0], '\0') << "nothing to report: the empty text";
    EXPECT_EQ(std::string(text + 1, sizeof text - 1), std::string(sizeof text - 1, 'x'));
    std::memset(text, 'x', sizeof text);
    GetLexerStatusText(0, nullptr, 10);
    GetLexerStatusText(0, text, 0);
    GetLexerStatusText(0, text, -3);
    EXPECT_EQ(std::string(text, sizeof text), std::string(sizeof text, 'x'))
        << "no room: nothing written, not even the NUL";
}

TEST(Lex, ExactMessageSequence) {
    StandInEditor editor("xxxa+b");
    char *words[2] = {nullptr, nullptr};
    Lex(0, 3, 3, 0, words, editor.window(), nullptr);
    const std::vector<Message> expected = {
        {kRange, 0, 3, 6},         {kStart, 3, 31}, {kSet, 1, TOKEN_NAME}, {kStart, 4, 31},
        {kSet, 1, TOKEN_OPERATOR}, {kStart, 5, 31}, {kSet, 1, TOKEN_NAME},
    };
    EXPECT_EQ(editor.log, expected);
    EXPECT_EQ(editor.styles, std::vector<unsigned char>({0, 0, 0, 1, 8, 1}));
}

TEST(Lex, MaskKeepsTheHighBitsOfEachStyleByte) {
    StandInEditor editor("ab", 0xE0);
    LexAll(editor, 0);
    EXPECT_EQ(editor.styles, std::vector<unsigned char>({0xE0 | TOKEN_NAME, 0xE0 | TOKEN_NAME}));
}

TEST(Lex, ZeroOrNegativeLengthSendsNothing) {
    for (int length : {0, -1, -1000, INT_MIN}) {
        StandInEditor editor("abc");
        char *words[2] = {nullptr, nullptr};
        Lex(0, 0, length, 0, words, editor.window(), nullptr);
        EXPECT_TRUE(editor.log.empty()) << length;
    }
}

TEST(Lex, ResumesFromTheInitialStyle) {
    std::vector<int> styles;
    for (int s = -2; s < 300; ++s) styles.push_back(s);
    styles.push_back(INT_MIN);
    styles.push_back(INT_MAX);
    for (int style : styles) {
        StandInEditor editor(kResumeText);
        LexAll(editor, style);
        EXPECT_EQ(editor.styles, StylesOf(ResumedTokens(style))) << "initial style " << style;
    }
}

TEST(Lex, NulEndsTheStyledStretch) {
    StandInEditor editor(std::string("ab\0cd", 5), 0x7);
    LexAll(editor, 0);
    EXPECT_EQ(editor.styles, std::vector<unsigned char>({TOKEN_NAME, TOKEN_NAME, 7, 7, 7}));
    EXPECT_EQ(editor.log.size(), 3u);
}

TEST(Lex, NullWordListsStyleNamesAsNames) {
    StandInEditor editor("MA x");
    LexAll(editor, 0, nullptr, nullptr);
    EXPECT_EQ(editor.styles, std::vector<unsigned char>({1, 1, 15, 1}));
    StandInEditor no_array("MA");
    Lex(0, 0, 2, 0, nullptr, no_array.window(), nullptr);
    EXPECT_EQ(no_array.styles, std::vector<unsigned char>({1, 1}));
}

TEST(Lex, UnfilledRangeStylesNothing) {
    StandInEditor editor("abc def", 5);
    editor.fill_ranges = false;
    LexAll(editor, 0);
    EXPECT_EQ(editor.log.size(), 1u) << "only the range request";
    EXPECT_EQ(editor.styles, std::vector<unsigned char>(7, 5));
}

// An editor that fills all length + 1 bytes of the range buffer, with no
// NUL: the text still ends at the range's length (under the sanitizers a
// read past the buffer is reported).
TEST(Lex, RangeFilledToTheLastByteEndsAtTheLength) {
    StandInEditor editor("abc def ghi", 5);
    editor.fill_past_range = true;
    Lex(0, 4, 3, 0, nullptr, editor.window(), nullptr);
    EXPECT_EQ(editor.styles, std::vector<unsigned char>({5, 5, 5, 5, 1, 1, 1, 5, 5, 5, 5}));
    EXPECT_EQ(editor.log.size(), 3u) << "the range request and one token";
    EXPECT_FALSE(editor.out_of_range);
}

// The editor's array holds one element per keyword list, then a null:
// element 0 feeds set 0 and element 1 set 1, each read whatever the other
// holds, and a null element leaves its set empty.
TEST(Lex, EachElementOfTheListArrayFeedsItsOwnSet) {
    const unsigned char K1 = TOKEN_KEYWORD1, K2 = TOKEN_KEYWORD2, N = TOKEN_NAME, S = TOKEN_SPACE;
    struct Case {
        const char *first, *second;
        std::vector<unsigned char> styles;  // of "MA x"
    };
    const Case cases[] = {
        {nullptr, "MA", {K2, K2, S, N}},
        {"MA", nullptr, {K1, K1, S, N}},
        {nullptr, "MA COLOR X", {K2, K2, S, K2}},
        {nullptr, nullptr, {N, N, S, N}},
    };
    for (const Case &c : cases) {
        StandInEditor editor("MA x");
        // As an editor passes them: the lists it keeps, then a null.
        char *words[3] = {const_cast<char *>(c.first), const_cast<char *>(c.second), nullptr};
        Lex(0, 0, 4, 0, words, editor.window(), nullptr);
        EXPECT_EQ(editor.styles, c.styles)
            << (c.first ? c.first : "NULL") << " / " << (c.second ? c.second : "NULL");
    }
}

TEST(Lex, KeywordListsReachTheNames) {
    StandInEditor editor("ma REF hhv x");
    LexAll(editor, 0, "MA REF", "HHV MA");
    EXPECT_EQ(editor.styles, StylesOf({{TOKEN_KEYWORD1, "ma"},
                                       {TOKEN_SPACE, " "},
                                       {TOKEN_KEYWORD1, "REF"},
                                       {TOKEN_SPACE, " "},
                                       {TOKEN_KEYWORD2, "hhv"},
                                       {TOKEN_SPACE, " "},
                                       {TOKEN_NAME, "x"}}));
}

// Lex keeps the sets of the last lists it loaded on the thread: a change of
// the lists' bytes, even in the same buffers, must be seen on the next call.
TEST(Lex, ChangedListsAreSeenEvenInTheSameBuffers) {
    char list0[] = "MA", list1[] = "REF";
    char *words[2] = {list0, list1};
    char *only_first[2] = {list0, nullptr};
    char *only_second[2] = {nullptr, list1};
    char *none[2] = {nullptr, nullptr};
    struct Step {
        char **words;
        const char *first, *second;  // what list0 and list1 hold for the call
        std::vector<unsigned char> styles;
    };
    const unsigned char K1 = TOKEN_KEYWORD1, K2 = TOKEN_KEYWORD2, N = TOKEN_NAME, S = TOKEN_SPACE;
    const Step steps[] = {
        {words, "MA", "REF", {K1, K1, S, K2, K2, K2}},
        {words, "MA", "REF", {K1, K1, S, K2, K2, K2}},
        {words, "XX", "REF", {N, N, S, K2, K2, K2}},
        {words, "XX", "MA", {K2, K2, S, N, N, N}},
        {only_first, "MA", "MA", {K1, K1, S, N, N, N}},
        {only_second, "MA", "MA", {K2, K2, S, N, N, N}},
        {only_second, "MA", "REF", {N, N, S, K2, K2, K2}},
        {none, "MA", "REF", {N, N, S, N, N, N}},
        {nullptr, "MA", "REF", {N, N, S, N, N, N}},
        {words, "MA", "REF", {K1, K1, S, K2, K2, K2}},
    };
    for (const Step &step : steps) {
        std::strcpy(list0, step.first);
        std::strcpy(list1, step.second);
        StandInEditor editor("ma ref");
        Lex(0, 0, 6, 0, step.words, editor.window(), nullptr);
        EXPECT_EQ(editor.styles, step.styles) << step.first << " / " << step.second;
    }
}

// Every case of the shared tables, styled through Lex with the start
// condition reached through the initial style.
// A host may call Lex again while Lex is styling (a message to the editor
// that another editor's styling answers first, on the same thread): the
// inner call styles with its own lists, whether they are the outer call's
// or others, the outer call goes on with its own, and afterwards each list
// is still the one that counts.
TEST(Lex, ACallFromInsideLexUsesItsOwnLists) {
    const auto styled = [](const std::string &text, const char *w0, const char *w1) {
        StandInEditor editor(text);
        LexAll(editor, 0, w0, w1);
        return editor.styles;
    };
    const std::vector<unsigned char> outer_styles = styled("MA C X", "MA", "C");
    for (const bool same_lists : {true, false}) {
        SCOPED_TRACE(same_lists ? "the same lists" : "other lists");
        const char *inner_w0 = same_lists ? "MA" : "X";
        const char *inner_w1 = same_lists ? "C" : nullptr;
        const std::vector<unsigned char> inner_styles = styled("X MA C", inner_w0, inner_w1);
        StandInEditor inner("X MA C");
        StandInEditor outer("MA C X");
        int calls = 0;
        outer.on_message = [&](unsigned int message) {
            if (message == kSet && calls++ == 0) LexAll(inner, 0, inner_w0, inner_w1);
        };
        LexAll(outer, 0, "MA", "C");
        ASSERT_GT(calls, 0);
        EXPECT_EQ(inner.styles, inner_styles);
        EXPECT_EQ(outer.styles, outer_styles);
        // The inner call's lists, and then the outer's, now that nothing is
        // under way.
        EXPECT_EQ(styled("X MA C", inner_w0, inner_w1), inner_styles);
        EXPECT_EQ(styled("MA C X", "MA", "C"), outer_styles);
    }
    EXPECT_EQ(outer_styles, std::vector<unsigned char>({TOKEN_KEYWORD1, TOKEN_KEYWORD1, TOKEN_SPACE,
                                                        TOKEN_KEYWORD2, TOKEN_SPACE, TOKEN_NAME}));
}

// A list longer than the bound styles as an empty set, and the status
// text says why; the other list still counts.
TEST(Lex, AListPastTheBoundIsEmptyAndSaysSo) {
    const std::string past(FORMULALEX_MAX_WORD_LIST + 1, 'A');
    StandInEditor editor("MA C");
    LexAll(editor, 0, past.c_str(), "C");
    EXPECT_EQ(editor.styles,
              std::vector<unsigned char>({TOKEN_NAME, TOKEN_NAME, TOKEN_SPACE, TOKEN_KEYWORD2}));
    char status[64];
    GetLexerStatusText(0, status, sizeof status);
    EXPECT_STREQ(status, "keyword list longer than 4194304 bytes");
    // Refused again on the next call, not taken from a cache.
    StandInEditor again("MA C");
    LexAll(again, 0, past.c_str(), "C");
    EXPECT_EQ(again.styles, editor.styles);
}

TEST(Lex, CaseTables) {
    for (const auto *table : {&GrammarCases(), &KeywordCases()}) {
        for (const ScanCase &c : *table) {
            StandInEditor editor(c.input, 0x1F);
            LexAll(editor, InitStyleFor(c.start), c.words0, c.words1);
            std::vector<unsigned char> expected = StylesOf(c.expected);
            expected.resize(c.input.size(), 0x1F);  // bytes from a NUL on stay unstyled
            EXPECT_EQ(editor.styles, expected) << c.name;
            EXPECT_FALSE(editor.out_of_range) << c.name;
        }
    }
}

// From the document's first byte Lex styles a byte-order mark TOKEN_SPACE;
// a range that starts later is no start, and the same bytes there are text.
TEST(Lex, MarkAtTheDocumentStartOnly) {
    for (const ScanCase &c : MarkCases()) {
        StandInEditor editor(c.input, 0x1F);
        LexAll(editor, InitStyleFor(c.start));
        EXPECT_EQ(editor.styles, StylesOf(c.expected)) << c.name;
    }
    StandInEditor editor("A\n\xEF\xBB\xBF", 0x1F);
    char *words[2] = {nullptr, nullptr};
    Lex(0, 2, 3, TOKEN_NEWLINE, words, editor.window(), nullptr);
    EXPECT_EQ(editor.styles,
              std::vector<unsigned char>({0x1F, 0x1F, TOKEN_NAME, TOKEN_NAME, TOKEN_NAME}));
}

// Styling a document in pieces that start at line starts, each with the
// style of the byte before as initial style, gives the styles of styling it
// whole: at a line start the style of the line feed before tells the state.
TEST(Lex, ResumingAtLineStartsMatchesStylingWhole) {
    static const char alphabet[] = "{}'\"/\n\n ab1.#&|\xD6\xD0\xE4\r";
    std::mt19937 rng(42);
    for (int round = 0; round < 400; ++round) {
        std::string text(rng() % 300, ' ');
        for (char &ch : text) ch = alphabet[rng() % (sizeof alphabet - 1)];
        StandInEditor whole(text);
        LexAll(whole, 0, "AB", "B1");

        StandInEditor pieces(text);
        std::vector<std::size_t> starts = {0};
        for (std::size_t i = 0; i + 1 < text.size(); ++i)
            if (text[i] == '\n' && rng() % 3 == 0) starts.push_back(i + 1);
        starts.push_back(text.size());
        char *words[2] = {const_cast<char *>("AB"), const_cast<char *>("B1")};
        for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
            const std::size_t from = starts[k];
            const int init = from == 0 ? 0 : pieces.styles[from - 1];
            Lex(0, static_cast<unsigned>(from), static_cast<int>(starts[k + 1] - from), init, words,
                pieces.window(), nullptr);
        }
        ASSERT_EQ(pieces.styles, whole.styles) << Escape(text);
    }
}

// ---- A failure ends the styling, never the editor's process ----

#if !defined(FORMULALEX_NO_ADDRESS_SPACE_LIMIT)
// In a child process under an address-space cap: a 200 MB brace comment,
// whose styling runs out of memory at the range's copy (little headroom) or
// at the growth of the scanner's buffer (more).  The comment's opening brace
// is styled in the second case, the rest of the range never; the status
// text then holds the message, cut to fit any buffer.
// Under a cap on the address space: a range whose copy cannot be had is left
// unstyled and the status says why; one that can be copied is styled whole,
// its 200 MB comment body one token, with no memory beyond the copy.
TEST(LexOutOfMemoryDeathTest, RangeLeftUnstyledAndStatusReported) {
    struct Case {
        std::size_t headroom;
        const char *message;
        unsigned char first_style, body_style;
    };
    const Case cases[] = {
        {std::size_t{100} << 20, "out of dynamic memory in Lex()", 0, 0},
        {std::size_t{300} << 20, "", TOKEN_COMMENT, TOKEN_COMMENT},
    };
    const int size = 200 << 20;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        StandInEditor editor("{" + std::string(size - 1, 'x'));
        editor.keep_log = false;
        testing_support::InChildUnderCap(c.headroom, [&] {
            Lex(0, 0, size, 0, nullptr, editor.window(), nullptr);
            char text[100], cut[5];
            GetLexerStatusText(0, text, sizeof text);
            GetLexerStatusText(0, cut, sizeof cut);
            const bool ok = std::strcmp(text, c.message) == 0 &&
                            std::string(cut) == std::string(c.message).substr(0, 4) &&
                            editor.styles[0] == c.first_style && editor.styles[1] == c.body_style &&
                            editor.styles[size - 1] == c.body_style;
            if (!ok)
                std::fprintf(stderr, "status \"%s\", first style %d\n", text, editor.styles[0]);
            return ok ? 0 : 1;
        });
    }
}
#endif

}  // namespace
