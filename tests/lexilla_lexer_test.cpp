// SPDX-License-Identifier: MIT
// The FORMULA lexer object against a test document: styling of whole
// documents and of ranges restarted anywhere, NUL bytes, bulk styling,
// keyword lists, folding, properties and style metadata.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "address_space_limit.h"
#include "case_tables.h"
#include "lexilla/formula_lexer.h"
#include "formulalex.h"
#include "support/expected_styles.h"
#include "support/test_document.h"

using namespace formulalex::lexilla;

namespace {

struct Releaser {
    void operator()(ILexer5 *lexer) const { lexer->Release(); }
};
using LexerPtr = std::unique_ptr<ILexer5, Releaser>;

LexerPtr NewLexer() {
    LexerPtr lexer(FormulaLexer::Create());
    EXPECT_NE(lexer, nullptr);
    return lexer;
}

void LexAll(ILexer5 &lexer, TestDocument &document) {
    lexer.Lex(0, document.Length(), 0, &document);
}

std::string StylesOf(ILexer5 &lexer, const std::string &text) {
    TestDocument document(text);
    LexAll(lexer, document);
    EXPECT_FALSE(document.out_of_range);
    return document.styles;
}

std::string Codes(std::initializer_list<int> codes) {
    std::string s;
    for (int code : codes) s += static_cast<char>(code);
    return s;
}

// The styles a case's expected tokens give, byte by byte.
std::string TokenStyles(const std::vector<cases::Tok> &tokens) {
    const std::vector<unsigned char> styles = cases::StylesOf(tokens);
    return std::string(styles.begin(), styles.end());
}

// ---- Whole documents ---------------------------------------------------

// Every grammar case that starts in INITIAL and holds no NUL, taken as a
// whole document, is styled with the codes of its tokens.
TEST(LexillaLexer, GrammarCasesAsDocuments) {
    LexerPtr lexer = NewLexer();
    int checked = 0;
    for (const cases::ScanCase &c : cases::GrammarCases()) {
        if (c.start != cases::kInitial || c.input.find('\0') != std::string::npos) continue;
        EXPECT_EQ(StylesOf(*lexer, c.input), TokenStyles(c.expected))
            << c.name << ": " << cases::Escape(c.input);
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

// A document's byte-order mark is styled TOKEN_SPACE; restyling from a
// later line start leaves the same bytes there part of a name.
TEST(LexillaLexer, MarkAtTheDocumentStartOnly) {
    LexerPtr lexer = NewLexer();
    for (const cases::ScanCase &c : cases::MarkCases()) {
        if (c.start != cases::kInitial) continue;
        EXPECT_EQ(StylesOf(*lexer, c.input), TokenStyles(c.expected)) << c.name;
    }
    TestDocument document("A:=1;\n\xEF\xBB\xBF\n");
    LexAll(*lexer, document);
    lexer->Lex(6, 4, 0, &document);
    EXPECT_EQ(document.styles.substr(6, 3), std::string(3, static_cast<char>(TOKEN_NAME)));
}

TEST(LexillaLexer, StylesInOneBlockFromTheLineStart) {
    LexerPtr lexer = NewLexer();
    TestDocument document("A:=1;\nB:=MA(C,2);\nC:=3;\n");
    lexer->Lex(9, 3, 0, &document);  // inside line 2
    EXPECT_EQ(document.set_styles_calls, 1);
    EXPECT_EQ(document.set_style_for_calls, 0);
    ASSERT_EQ(document.styling_starts.size(), 1u);
    EXPECT_EQ(document.styling_starts[0], 6);
    // Line 2 whole, and nothing else.
    EXPECT_EQ(document.styles.substr(0, 6), std::string(6, '\0'));
    EXPECT_EQ(document.styles.substr(6, 12), StylesOf(*lexer, "B:=MA(C,2);\n"));
    EXPECT_EQ(document.styles.substr(18), std::string(6, '\0'));
}

// ---- NUL bytes -----------------------------------------------------------

struct NulCase {
    const char *name;
    std::string text;
    std::string styles;
};

TEST(LexillaLexer, NulIsInvalidAndScanningGoesOn) {
    const int N = TOKEN_NAME, I = TOKEN_INVALID, S = TOKEN_STRING, SE = TOKEN_STRING_END,
              C = TOKEN_COMMENT, CE = TOKEN_COMMENT_END, O = TOKEN_OPERATOR, NL = TOKEN_NEWLINE;
    const NulCase table[] = {
        {"between names", std::string("AB\0C", 4), Codes({N, N, I, N})},
        {"splits a name", std::string("A\0B", 3), Codes({N, I, N})},
        {"first byte", std::string("\0A", 2), Codes({I, N})},
        {"last byte", std::string("A\0", 2), Codes({N, I})},
        {"several in a row", std::string("\0\0;", 3), Codes({I, I, O})},
        {"inside a string", std::string("'a\0b'", 5), Codes({S, S, I, S, SE})},
        {"inside a brace comment", std::string("{a\0b}", 5), Codes({C, C, I, C, CE})},
        {"comment goes on to the next line", std::string("{\0\nA}", 5), Codes({C, I, C, C, CE})},
        {"alone", std::string("\0", 1), Codes({I})},
        {"before a line feed", std::string("A\0\nB", 4), Codes({N, I, NL, N})},
    };
    LexerPtr lexer = NewLexer();
    for (const NulCase &c : table) EXPECT_EQ(StylesOf(*lexer, c.text), c.styles) << c.name;
}

// ---- Restart anywhere ------------------------------------------------------

// Documents assembled from pieces that interact across restarts: comments
// over lines, strings, line comments, NULs, the three line ends.
std::string RandomDocument(std::mt19937 &random) {
    static const char *const pieces[] = {
        "{", "}",  "\n", "\r\n", "\r",   "'",        "\"", "//", "MA",       "ma",
        "x", "1",  "1a", " ",    "0x1F", "COLORRED", ";",  ":=", "\xD6\xD0", "\xE4\xB8\xAD",
        "$", "##", "\t", "."};
    std::uniform_int_distribution<int> count(0, 40);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces));  // last: a NUL
    std::string text;
    for (int n = count(random); n > 0; --n) {
        const std::size_t i = pick(random);
        if (i == std::size(pieces)) text += '\0';
        else text += pieces[i];
    }
    return text;
}

// Styling [start, start + length) of a document whose bytes from `start` on
// are not yet styled (the editor's situation) gives every byte up to the end
// of the range the style it has when the whole document is styled at once.
TEST(LexillaLexer, AnyRangeRestartedAnywhereMatchesTheWholeDocument) {
    std::mt19937 random(20261222);
    LexerPtr lexer = NewLexer();
    lexer->WordListSet(0, "ma");
    int ranges = 0;
    for (int round = 0; round < 300; ++round) {
        const std::string text = RandomDocument(random);
        const std::string whole = StylesOf(*lexer, text);
        if (text.find('\0') == std::string::npos) {
            ASSERT_EQ(whole, editor_tests::ExpectedStyles(text, "MA", "")) << cases::Escape(text);
        }
        for (std::size_t start = 0; start < text.size(); ++start) {
            for (std::size_t length : {std::size_t{1}, std::size_t{3}, text.size() - start}) {
                TestDocument document(text);
                document.styles = whole.substr(0, start) + std::string(text.size() - start, 31);
                lexer->Lex(start, static_cast<Sci_Position>(length), whole[start], &document);
                const std::size_t end = std::min(text.size(), start + length);
                ASSERT_EQ(document.styles.substr(0, end), whole.substr(0, end))
                    << cases::Escape(text) << " restarted at " << start << " for " << length;
                ASSERT_FALSE(document.out_of_range);
                ++ranges;
            }
        }
    }
    EXPECT_GT(ranges, 10000);
}

// Where a restart begins: the nearest line start (after a CR, an LF or a
// CRLF) whose byte before tells the scanner's state.  In each text, '^' marks
// where the editor asks to style from and '|' where styling must begin.
struct RestartCase {
    const char *name;
    std::string marked;
};

TEST(LexillaLexer, RestartsAtTheNearestLineStartWhoseStateIsKnown) {
    using namespace std::string_literals;
    const RestartCase table[] = {
        {"after a CR between statements", "A:=1;\nB:=2;\rC:=3;\r|D:^=4;"},
        {"after a CR after a CRLF", "A;\r\nB;\r|C^;"},
        {"after a CRLF", "A;\r\n|B^;\rC;"},
        {"after a CR inside a string", "A;\n'ab\r|c^d';"},
        {"after a CR right after the opening quote", "A;\n'\r|^x';"},
        {"after a CR inside a string after a NUL", "A;\n'a\0\r|b^';"s},
        {"after an LF ending a string", "A;\r'ab\n|c^;"},
        {"after an LF inside a brace comment", "A;\r{ ab\n|c^d }"},
        {"back over CRs in a brace comment to where it opened", "A;\r|{ ab\rc\rd^ }"},
        {"back over a CR in a brace comment to an LF in it", "{ a\n|b\rc^ }"},
        {"back over CRs in a line comment to where it began", "A;\n|B; // x\ry\rz^\nC"},
        {"back to the document's start", "|{ a\rb\rc^ }"},
    };
    LexerPtr lexer = NewLexer();
    for (const RestartCase &c : table) {
        std::string text = c.marked;
        const std::size_t restart = text.find('|');
        text.erase(restart, 1);
        const std::size_t from = text.find('^');
        text.erase(from, 1);
        const std::string whole = StylesOf(*lexer, text);
        TestDocument document(text);
        document.styles = whole.substr(0, from) + std::string(text.size() - from, 31);
        lexer->Lex(from, static_cast<Sci_Position>(text.size() - from), whole[from], &document);
        const std::vector<Sci_Position> expected = {static_cast<Sci_Position>(restart)};
        EXPECT_EQ(document.styling_starts, expected) << c.name;
        EXPECT_EQ(document.styles, whole) << c.name;
    }
}

// The editor's way: a document styled whole, then, in random order, a range
// restyled from anywhere the styles are valid up to, sometimes after an edit
// there has spoilt the styles from that point on.  The styles up to the end
// of every range, and of all that was valid, are the whole document's, and
// the same as those of a restart at the line start after the last line feed
// before the range (where the line feed's style alone tells the state).
TEST(LexillaLexer, RestylingRangesInAnyOrderMatchesTheWholeDocumentAndTheLineFeedRestart) {
    std::mt19937 random(20270114);
    LexerPtr lexer = NewLexer();
    lexer->WordListSet(0, "ma");
    int ranges = 0;
    for (int round = 0; round < 400; ++round) {
        std::string text;
        for (int part = 0; part < 4; ++part) text += RandomDocument(random);
        if (text.empty()) continue;
        const std::string whole = StylesOf(*lexer, text);
        const std::size_t size = text.size();
        TestDocument document(text);
        document.styles = whole;
        std::size_t valid = size;  // the styles before it are the whole document's
        for (int step = 0; step < 30; ++step) {
            const std::size_t first =
                std::uniform_int_distribution<std::size_t>(0, std::min(valid, size - 1))(random);
            if (random() % 2 == 0) {  // an edit at `first`
                for (std::size_t i = first; i < size; ++i)
                    document.styles[i] = static_cast<char>(random() % 32);
                valid = first;
            }
            const std::size_t last =
                std::uniform_int_distribution<std::size_t>(first + 1, size)(random);
            const std::size_t line_feed_restart =
                first == 0 ? 0 : text.find_last_of('\n', first - 1) + 1;  // npos + 1 is 0
            TestDocument by_line_feed = document;
            by_line_feed.styling_starts.clear();  // the copy's history is not this call's
            lexer->Lex(line_feed_restart, static_cast<Sci_Position>(last - line_feed_restart), 0,
                       &by_line_feed);
            ASSERT_FALSE(by_line_feed.styling_starts.empty());
            ASSERT_EQ(by_line_feed.styling_starts.back(),
                      static_cast<Sci_Position>(line_feed_restart));
            lexer->Lex(first, static_cast<Sci_Position>(last - first), 0, &document);
            valid = std::max(valid, last);
            ASSERT_EQ(document.styles.substr(0, valid), whole.substr(0, valid))
                << cases::Escape(text) << " restyled from " << first << " to " << last;
            ASSERT_EQ(document.styles.substr(0, last), by_line_feed.styles.substr(0, last))
                << cases::Escape(text) << " restyled from " << first << " to " << last;
            ++ranges;
        }
        ASSERT_FALSE(document.out_of_range);
    }
    EXPECT_GT(ranges, 10000);
}

// Folding any range of a styled document sets the levels of its lines, and
// of the line before it, to those the styles give, and leaves the others.
TEST(LexillaLexer, FoldingAnyRangeGivesTheLevelsOfTheStyles) {
    std::mt19937 random(31);
    LexerPtr lexer = NewLexer();
    lexer->PropertySet("fold", "1");
    int ranges = 0;
    for (int round = 0; round < 300; ++round) {
        const std::string text = RandomDocument(random) + RandomDocument(random);
        TestDocument document(text);
        LexAll(*lexer, document);
        const std::vector<int> expected =
            editor_tests::ExpectedFoldLevels(document.text, document.styles);
        lexer->Fold(0, document.Length(), 0, &document);
        ASSERT_EQ(document.levels, expected) << cases::Escape(text);
        for (std::size_t first = 0; first < text.size(); ++first) {
            const std::size_t last =
                std::uniform_int_distribution<std::size_t>(first + 1, text.size())(random);
            const Sci_Position from =
                std::max<Sci_Position>(document.LineFromPosition(first) - 1, 0);
            const Sci_Position to = last == text.size() ? document.LineFromPosition(last)
                                                        : document.LineFromPosition(last - 1);
            for (Sci_Position line = from; line <= to; ++line) document.levels[line] = 0;
            lexer->Fold(first, static_cast<Sci_Position>(last - first), 0, &document);
            ASSERT_EQ(document.levels, expected)
                << cases::Escape(text) << " folded from " << first << " to " << last;
            ++ranges;
        }
        ASSERT_FALSE(document.out_of_range);
    }
    EXPECT_GT(ranges, 5000);
}

// ---- A host whose line answers disagree with its positions ------------------

struct LineLie {
    const char *name;
    LyingDocument::Lie line_from_position;  // null: the true answer
    LyingDocument::Lie line_start;
};

constexpr Sci_Position kLargest = std::numeric_limits<Sci_Position>::max();
constexpr Sci_Position kSmallest = std::numeric_limits<Sci_Position>::min();

const LineLie kLineLies[] = {
    {"every position a line ahead",  // so LineStart(LineFromPosition(p - 1)) >= p
     [](const LyingDocument &d, Sci_Position p) { return d.TrueLineFromPosition(p) + 1; }, nullptr},
    {"lines past the last",
     [](const LyingDocument &d, Sci_Position p) { return d.TrueLineFromPosition(p) + 1000; },
     nullptr},
    {"negative lines",
     [](const LyingDocument &d, Sci_Position p) { return -1 - d.TrueLineFromPosition(p); },
     nullptr},
    {"the largest line", [](const LyingDocument &, Sci_Position) { return kLargest; }, nullptr},
    {"the smallest line", [](const LyingDocument &, Sci_Position) { return kSmallest; }, nullptr},
    {"lines in reverse order",
     [](const LyingDocument &d, Sci_Position p) {
         return d.Lines() - 1 - d.TrueLineFromPosition(p);
     },
     nullptr},
    {"lines scrambled, some past the last",
     [](const LyingDocument &d, Sci_Position p) {
         return (d.TrueLineFromPosition(p) * 7 + 3) % (d.Lines() + 2);
     },
     nullptr},
    {"every line starting where the next one does", nullptr,
     [](const LyingDocument &d, Sci_Position line) { return d.TrueLineStart(line + 1); }},
    {"every line starting at the end", nullptr,
     [](const LyingDocument &d, Sci_Position) { return d.Length(); }},
    {"every line starting a byte late", nullptr,
     [](const LyingDocument &d, Sci_Position line) { return d.TrueLineStart(line) + 1; }},
    {"line starts past the end", nullptr,
     [](const LyingDocument &d, Sci_Position line) { return d.Length() + 1000 + line; }},
    {"negative line starts", nullptr,
     [](const LyingDocument &, Sci_Position line) { return -1000 - line; }},
    {"the largest line start", nullptr,
     [](const LyingDocument &, Sci_Position) { return kLargest; }},
    {"the smallest line start", nullptr,
     [](const LyingDocument &, Sci_Position) { return kSmallest; }},
    {"line starts in reverse order", nullptr,
     [](const LyingDocument &d, Sci_Position line) {
         return d.TrueLineStart(d.Lines() - 1 - line);
     }},
};

// Whatever a host answers about lines, Lex and Fold return (the test's
// timeout bounds them), read and write nothing outside the document, style
// every byte asked for, and style a whole document as a true host's.
TEST(LexillaLexer, LinesThatDisagreeWithPositionsNeitherHangNorStrayOutside) {
    std::mt19937 random(1234);
    std::vector<std::string> texts = {"A:=1;\rB:='x\ry';\r{ a\rb }\rC // c\r\nD",
                                      "{\n\n}\r\n//\r\n'\n\r\r", "\r", "\n", "A"};
    for (int i = 0; i < 40; ++i) texts.push_back(RandomDocument(random));
    const char kUnstyled = FORMULALEX_TOKEN_COUNT;  // the style of no token
    LexerPtr lexer = NewLexer();
    lexer->PropertySet("fold", "1");
    for (const LineLie &lie : kLineLies) {
        for (const std::string &text : texts) {
            LyingDocument document(text, lie.line_from_position, lie.line_start, kUnstyled);
            const Sci_Position size = document.Length();
            LexAll(*lexer, document);
            const std::string where = std::string(lie.name) + ": " + cases::Escape(text);
            ASSERT_EQ(document.styles, StylesOf(*lexer, text)) << where;
            lexer->Fold(0, size, 0, &document);
            for (Sci_Position first = 0; first < size; ++first) {
                for (Sci_Position length : {Sci_Position{1}, Sci_Position{3}, size - first}) {
                    const Sci_Position last = std::min(size, first + length);
                    std::fill(document.styles.begin() + first, document.styles.begin() + last,
                              kUnstyled);
                    lexer->Lex(first, length, 0, &document);
                    lexer->Fold(first, length, 0, &document);
                    ASSERT_EQ(document.styles.find(kUnstyled), std::string::npos)
                        << where << " from " << first << " for " << length;
                }
            }
            ASSERT_FALSE(document.out_of_range) << where;
            ASSERT_EQ(document.error_status, SC_STATUS_OK) << where;
        }
    }
}

#if !defined(FORMULALEX_NO_ADDRESS_SPACE_LIMIT)
// In a child process under an address-space cap: a 100 MB brace comment
// whose range copies fit but whose scan cannot grow its buffer to hold the
// comment.  The opening brace is styled, the rest of the range never, and
// the editor is told that memory ran out (not of some other failure).
// A 100 MB comment under a cap that a buffer growing for it would run into:
// the range is scanned where it lies, so the comment is styled whole and
// nothing is reported.
TEST(LexillaLexerOutOfMemoryDeathTest, LongCommentNeedsNoMemoryBeyondTheRange) {
    const std::size_t size = std::size_t{100} << 20;
    TestDocument document("{" + std::string(size - 1, 'x'));
    LexerPtr lexer = NewLexer();
    testing_support::InChildUnderCap(std::size_t{320} << 20, [&] {
        lexer->Lex(0, static_cast<Sci_Position>(size), 0, &document);
        const bool ok = document.error_status == 0 && document.styles[0] == TOKEN_COMMENT &&
                        document.styles[1] == TOKEN_COMMENT &&
                        document.styles[size - 1] == TOKEN_COMMENT;
        if (!ok)
            std::fprintf(stderr, "status %d, first style %d, second %d\n", document.error_status,
                         document.styles[0], document.styles[1]);
        return ok ? 0 : 1;
    });
}
#endif

TEST(LexillaLexer, NothingToDoIsHarmless) {
    LexerPtr lexer = NewLexer();
    TestDocument document("A B");
    lexer->Lex(0, 0, 0, &document);
    lexer->Lex(1, -5, 0, &document);
    lexer->Lex(3, 10, 0, &document);   // at the end
    lexer->Lex(99, 10, 0, &document);  // beyond it
    lexer->Lex(0, 3, 0, nullptr);
    lexer->Fold(0, 3, 0, nullptr);
    EXPECT_EQ(document.set_styles_calls, 0);
    EXPECT_EQ(document.styles, std::string(3, '\0'));
    TestDocument empty("");
    lexer->Lex(0, 10, 0, &empty);
    EXPECT_EQ(empty.set_styles_calls, 0);
    // A length past the end styles to the end, however large.
    const Sci_Position huge = std::numeric_limits<Sci_Position>::max();
    lexer->PropertySet("fold", "1");
    lexer->Fold(2, huge, 0, &document);
    lexer->Lex(2, huge, 0, &document);
    lexer->Lex(0, 1000, 0, &document);
    EXPECT_EQ(document.styles, Codes({TOKEN_NAME, TOKEN_SPACE, TOKEN_NAME}));
    EXPECT_FALSE(document.out_of_range);
    EXPECT_EQ(document.error_status, 0);
}

// ---- Keyword lists -----------------------------------------------------------

TEST(LexillaLexer, KeywordListsMatchWhateverTheirCase) {
    const int K1 = TOKEN_KEYWORD1, K2 = TOKEN_KEYWORD2, N = TOKEN_NAME, SP = TOKEN_SPACE;
    LexerPtr lexer = NewLexer();
    EXPECT_EQ(lexer->WordListSet(0, "ma Ema\tREF\n  hhv"), 0);
    EXPECT_EQ(lexer->WordListSet(1, "plot ma"), 0);
    EXPECT_EQ(StylesOf(*lexer, "MA ma ema REF hhv plot MAX"),
              Codes({K1, K1, SP, K1, K1, SP, K1, K1, K1, SP, K1, K1, K1,
                     SP, K1, K1, K1, SP, K2, K2, K2, K2, SP, N,  N,  N}));
    // Replacing a list changes the styles.
    EXPECT_EQ(lexer->WordListSet(0, ""), 0);
    EXPECT_EQ(StylesOf(*lexer, "ma hhv"), Codes({K2, K2, SP, N, N, N}));
}

TEST(LexillaLexer, WordListSetSaysWhetherAnythingChanged) {
    LexerPtr lexer = NewLexer();
    EXPECT_EQ(lexer->WordListSet(0, "ma ema"), 0);
    EXPECT_EQ(lexer->WordListSet(0, "MA   EMA"), -1);  // the same words
    EXPECT_EQ(lexer->WordListSet(0, "ema\nma"), -1);   // in another order
    EXPECT_EQ(lexer->WordListSet(0, "ma ema ma"), 0);  // a word more
    EXPECT_EQ(lexer->WordListSet(1, "ma ema"), 0);     // the other list
    EXPECT_EQ(lexer->WordListSet(2, "ma"), -1);        // no such list
    EXPECT_EQ(lexer->WordListSet(-1, "ma"), -1);
    EXPECT_EQ(lexer->WordListSet(0, nullptr), 0);  // emptied
    EXPECT_EQ(lexer->WordListSet(0, ""), -1);
    // A list past the bound is refused, and the list stays as it was.
    EXPECT_EQ(lexer->WordListSet(0, "ma"), 0);
    const std::string past(FORMULALEX_MAX_WORD_LIST + 1, 'A');
    EXPECT_EQ(lexer->WordListSet(0, past.c_str()), -1);
    EXPECT_EQ(StylesOf(*lexer, "ma"), Codes({TOKEN_KEYWORD1, TOKEN_KEYWORD1}));
    const std::string sets = lexer->DescribeWordListSets();
    EXPECT_EQ(std::count(sets.begin(), sets.end(), '\n'), 1) << sets;
}

// ---- Folding -------------------------------------------------------------------

constexpr int kBase = SC_FOLDLEVELBASE;
constexpr int kHeader = SC_FOLDLEVELHEADERFLAG;

const char kFoldText[] =
    "A:=1;\n"            // 0
    "{ a comment\n"      // 1 header
    "  over three\n"     // 2
    "  lines } B:=2;\n"  // 3
    "{ one line }\n"     // 4
    "C:=3; // {\n"       // 5 a line comment does not fold
    "D:=4; { opens\r\n"  // 6 header
    "closes }\n"         // 7
    "{ never closed\r"   // 8 header (a lone CR ends the line)
    "E";                 // 9

TestDocument FoldedDocument(ILexer5 &lexer) {
    TestDocument document(kFoldText);
    LexAll(lexer, document);
    lexer.Fold(0, document.Length(), 0, &document);
    return document;
}

TEST(LexillaLexer, BraceCommentsOverLinesFold) {
    LexerPtr lexer = NewLexer();
    EXPECT_EQ(lexer->PropertySet("fold", "1"), 0);
    const TestDocument document = FoldedDocument(*lexer);
    const std::vector<int> expected = {kBase,           kBase | kHeader, kBase + 1,       kBase + 1,
                                       kBase,           kBase,           kBase | kHeader, kBase + 1,
                                       kBase | kHeader, kBase + 1};
    EXPECT_EQ(document.levels, expected);
    EXPECT_EQ(document.levels, editor_tests::ExpectedFoldLevels(document.text, document.styles));
    EXPECT_FALSE(document.out_of_range);
}

TEST(LexillaLexer, FoldPropertiesTurnFoldingOff) {
    LexerPtr lexer = NewLexer();
    // Folding is off until "fold" is set: levels are left alone.
    TestDocument untouched(kFoldText);
    untouched.levels.assign(untouched.levels.size(), 7);
    LexAll(*lexer, untouched);
    lexer->Fold(0, untouched.Length(), 0, &untouched);
    EXPECT_EQ(untouched.levels, std::vector<int>(untouched.levels.size(), 7));
    // With fold.comment 0, no line folds.
    lexer->PropertySet("fold", "1");
    EXPECT_EQ(lexer->PropertySet("fold.comment", "0"), 0);
    const TestDocument flat = FoldedDocument(*lexer);
    EXPECT_EQ(flat.levels, std::vector<int>(flat.levels.size(), kBase));
}

// Folding line by line, in any order, gives the levels of folding the whole
// document: each line's level needs only the styles.
TEST(LexillaLexer, FoldingLineByLineMatchesTheWholeDocument) {
    LexerPtr lexer = NewLexer();
    lexer->PropertySet("fold", "1");
    const TestDocument whole = FoldedDocument(*lexer);
    TestDocument pieces(kFoldText);
    LexAll(*lexer, pieces);
    for (Sci_Position line = pieces.LineFromPosition(pieces.Length()); line >= 0; --line) {
        const Sci_Position start = pieces.LineStart(line);
        lexer->Fold(start, pieces.LineStart(line + 1) - start, 0, &pieces);
    }
    EXPECT_EQ(pieces.levels, whole.levels);
}

// ---- Properties and metadata ----------------------------------------------------

TEST(LexillaLexer, Properties) {
    LexerPtr lexer = NewLexer();
    EXPECT_STREQ(lexer->PropertyNames(), "fold\nfold.comment");
    EXPECT_EQ(lexer->PropertyType("fold"), SC_TYPE_BOOLEAN);
    EXPECT_EQ(lexer->PropertyType("fold.comment"), SC_TYPE_BOOLEAN);
    EXPECT_STRNE(lexer->DescribeProperty("fold"), "");
    EXPECT_STRNE(lexer->DescribeProperty("fold.comment"), "");
    EXPECT_STREQ(lexer->DescribeProperty("fold.other"), "");
    EXPECT_STREQ(lexer->DescribeProperty(nullptr), "");
    EXPECT_EQ(lexer->PropertySet("fold", "1"), 0);
    EXPECT_EQ(lexer->PropertySet("fold", "1"), -1);
    EXPECT_EQ(lexer->PropertySet("fold.comment", "1"), -1);  // already the default
    EXPECT_EQ(lexer->PropertySet("tab.size", "4"), -1);      // not the lexer's concern
    EXPECT_EQ(lexer->PropertySet(nullptr, "4"), -1);
    EXPECT_STREQ(lexer->PropertyGet("fold"), "1");
    EXPECT_STREQ(lexer->PropertyGet("tab.size"), "4");
    EXPECT_STREQ(lexer->PropertyGet("unset"), "");
    EXPECT_STREQ(lexer->PropertyGet(nullptr), "");
}

// Every property call answers from the one table of properties: its names,
// one a line; each row's type and description; and PropertySet changes the
// row's own option, from the default LexerOptions holds, saying when it did.
TEST(LexillaLexer, EveryPropertyCallReadsTheTable) {
    LexerPtr lexer = NewLexer();
    std::string names;
    for (const LexerProperty &row : kLexerProperties)
        names += (names.empty() ? "" : "\n") + std::string(row.name);
    EXPECT_EQ(lexer->PropertyNames(), names);
    const LexerOptions defaults;
    for (const LexerProperty &row : kLexerProperties) {
        EXPECT_EQ(lexer->PropertyType(row.name), row.type) << row.name;
        EXPECT_STRNE(row.description, "") << row.name;
        EXPECT_STREQ(lexer->DescribeProperty(row.name), row.description) << row.name;
        const bool by_default = defaults.*(row.boolean);
        const char *other = by_default ? "0" : "1";
        EXPECT_EQ(lexer->PropertySet(row.name, by_default ? "1" : "0"), -1) << row.name;
        EXPECT_EQ(lexer->PropertySet(row.name, other), 0) << row.name;
        EXPECT_STREQ(lexer->PropertyGet(row.name), other) << row.name;
        EXPECT_EQ(lexer->PropertySet(row.name, other), -1) << row.name;
    }
}

// The text PropertyGet gives is the lexer's own: it stays readable, and the
// same, while other keys are set (however many), until its key is set again.
TEST(LexillaLexer, PropertyTextStaysValidUntilItsKeyIsSetAgain) {
    LexerPtr lexer = NewLexer();
    lexer->PropertySet("fold", "1");
    lexer->PropertySet("tab.size", "4");
    const char *fold = lexer->PropertyGet("fold");
    const char *tab_size = lexer->PropertyGet("tab.size");
    // Values long enough to be allocated, of the sizes the storage itself
    // had when it was smaller: freed storage would be overwritten.
    for (std::size_t i = 0; i < 200; ++i) {
        const std::string key = "other." + std::to_string(i);
        lexer->PropertySet(key.c_str(), std::string(100 + i % 40, 'x').c_str());
    }
    EXPECT_STREQ(fold, "1");
    EXPECT_STREQ(tab_size, "4");
    EXPECT_EQ(lexer->PropertySet("tab.size", "8"), -1);
    EXPECT_STREQ(lexer->PropertyGet("tab.size"), "8");
    EXPECT_STREQ(fold, "1");
    EXPECT_STREQ(lexer->PropertyGet("other.39"), std::string(139, 'x').c_str());
}

TEST(LexillaLexer, Identity) {
    LexerPtr lexer = NewLexer();
    EXPECT_EQ(lexer->Version(), lvRelease5);
    EXPECT_STREQ(lexer->GetName(), "FORMULA");
    EXPECT_EQ(lexer->GetIdentifier(), SCLEX_AUTOMATIC);
    EXPECT_EQ(lexer->LineEndTypesSupported(), SC_LINE_END_TYPE_DEFAULT);
    EXPECT_EQ(lexer->PrivateCall(1, nullptr), nullptr);
    EXPECT_EQ(lexer->AllocateSubStyles(1, 4), -1);
    EXPECT_EQ(lexer->SubStylesLength(1), 0);
    EXPECT_EQ(lexer->PrimaryStyleFromStyle(9), 9);
    EXPECT_STREQ(lexer->GetSubStyleBases(), "");
}

TEST(LexillaLexer, StyleMetadata) {
    LexerPtr lexer = NewLexer();
    ASSERT_EQ(lexer->NamedStyles(), FORMULALEX_TOKEN_COUNT);
    const std::set<std::string> known_tags = {"default", "identifier", "keyword",
                                              "literal", "numeric",    "operator",
                                              "comment", "string",     "error"};
    std::set<std::string> names;
    for (int style = 0; style < FORMULALEX_TOKEN_COUNT; ++style) {
        const std::string name = lexer->NameOfStyle(style);
        // SCE_FORMULA_ and the token's name without TOKEN_ (style 0: DEFAULT).
        const std::string token = formulalex_token_name(style);
        EXPECT_EQ(name, "SCE_FORMULA_" + (style == 0 ? std::string("DEFAULT") : token.substr(6)));
        names.insert(name);
        EXPECT_STRNE(lexer->DescriptionOfStyle(style), "") << name;
        const std::string tags = lexer->TagsOfStyle(style);
        EXPECT_FALSE(tags.empty()) << name;
        std::size_t from = 0;
        while (from <= tags.size()) {
            const std::size_t space = std::min(tags.find(' ', from), tags.size());
            EXPECT_EQ(known_tags.count(tags.substr(from, space - from)), 1u)
                << name << ": " << tags;
            from = space + 1;
        }
    }
    EXPECT_EQ(names.size(), static_cast<std::size_t>(FORMULALEX_TOKEN_COUNT));
    EXPECT_STREQ(lexer->TagsOfStyle(TOKEN_STRING), "literal string");
    EXPECT_STREQ(lexer->TagsOfStyle(TOKEN_INVALID), "error");
    for (int outside : {-1, FORMULALEX_TOKEN_COUNT, 255}) {
        EXPECT_STREQ(lexer->NameOfStyle(outside), "");
        EXPECT_STREQ(lexer->TagsOfStyle(outside), "");
        EXPECT_STREQ(lexer->DescriptionOfStyle(outside), "");
    }
}

}  // namespace
