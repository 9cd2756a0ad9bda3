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

#include "case_tables.h"
#include "exports/formulalex.h"
#include "editors/expected_styles.h"
#include "editors/lexilla/formula_lexer.h"
#include "test_document.h"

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
        {"comment goes on to the next line", std::string("{\0\nA}", 5),
         Codes({C, I, C, C, CE})},
        {"alone", std::string("\0", 1), Codes({I})},
        {"before a line feed", std::string("A\0\nB", 4), Codes({N, I, NL, N})},
    };
    LexerPtr lexer = NewLexer();
    for (const NulCase &c : table)
        EXPECT_EQ(StylesOf(*lexer, c.text), c.styles) << c.name;
}

// ---- Restart anywhere ------------------------------------------------------

// Documents assembled from pieces that interact across restarts: comments
// over lines, strings, line comments, NULs, the three line ends.
std::string RandomDocument(std::mt19937 &random) {
    static const char *const pieces[] = {
        "{", "}", "\n", "\r\n", "\r", "'", "\"", "//", "MA", "ma", "x", "1", "1a", " ",
        "0x1F", "COLORRED", ";", ":=", "\xD6\xD0", "\xE4\xB8\xAD", "$", "##", "\t", "."};
    std::uniform_int_distribution<int> count(0, 40);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces));  // last: a NUL
    std::string text;
    for (int n = count(random); n > 0; --n) {
        const std::size_t i = pick(random);
        if (i == std::size(pieces))
            text += '\0';
        else
            text += pieces[i];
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
            ASSERT_EQ(whole, editor_tests::ExpectedStyles(text, "MA", ""))
                << cases::Escape(text);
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
              Codes({K1, K1, SP, K1, K1, SP, K1, K1, K1, SP, K1, K1, K1, SP, K1, K1, K1, SP, K2, K2,
                     K2, K2, SP, N, N, N}));
    // Replacing a list changes the styles.
    EXPECT_EQ(lexer->WordListSet(0, ""), 0);
    EXPECT_EQ(StylesOf(*lexer, "ma hhv"), Codes({K2, K2, SP, N, N, N}));
}

TEST(LexillaLexer, WordListSetSaysWhetherAnythingChanged) {
    LexerPtr lexer = NewLexer();
    EXPECT_EQ(lexer->WordListSet(0, "ma ema"), 0);
    EXPECT_EQ(lexer->WordListSet(0, "MA   EMA"), -1);  // the same words
    EXPECT_EQ(lexer->WordListSet(1, "ma ema"), 0);     // the other list
    EXPECT_EQ(lexer->WordListSet(2, "ma"), -1);        // no such list
    EXPECT_EQ(lexer->WordListSet(-1, "ma"), -1);
    EXPECT_EQ(lexer->WordListSet(0, nullptr), 0);      // emptied
    EXPECT_EQ(lexer->WordListSet(0, ""), -1);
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
    const std::vector<int> expected = {kBase,     kBase | kHeader, kBase + 1, kBase + 1, kBase,
                                       kBase,     kBase | kHeader, kBase + 1, kBase | kHeader,
                                       kBase + 1};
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
    const std::set<std::string> known_tags = {"default", "identifier", "keyword", "literal",
                                              "numeric", "operator",   "comment", "string",
                                              "error"};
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
            EXPECT_EQ(known_tags.count(tags.substr(from, space - from)), 1u) << name << ": " << tags;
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
