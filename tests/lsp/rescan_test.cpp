// SPDX-License-Identifier: MIT
// Scanning again after an edit, from the edited line: the tokens and the
// document's bytes must be what a scan of the whole new text gives, and a
// small edit must scan only a little.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "lsp/document.h"
#include "reference_tokens.h"
#include "lsp/token_store.h"
#include "support/token_store_access.h"

namespace common = formulalex::common;
namespace lsp = formulalex::lsp;

namespace {

using testing_lsp::Pieces;
using testing_lsp::PiecesOf;
using testing_lsp::ScanFromTop;

// Two character boundaries of the UTF-8 `text`, the first not after the
// second, drawn as a client makes its edits.
std::pair<std::size_t, std::size_t> RandomRange(const std::string &text, std::mt19937 &random) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || (text[i] & 0xC0) != 0x80) starts.push_back(i);
    std::uniform_int_distribution<std::size_t> at(0, starts.size() - 1);
    std::size_t from = starts[at(random)], to = starts[at(random)];
    if (from > to) std::swap(from, to);
    return {from, to};
}

common::ScanSettings Keywords() {
    common::ScanSettings s;
    s.keywords[0] = "MA EMA CLOSE";
    s.keywords[1] = "DRAWTEXT STICKLINE";
    return s;
}

// Pieces of formulas that open and close comments and strings across lines.
const char *const kFragments[] = {"{",           "}",
                                  "\n",          "'",
                                  "\"",          "MA5:=MA(CLOSE,5);",
                                  "//",          " ",
                                  "COLORRED",    "\xE7\x9F\xAD",
                                  "\xB6\xCC",    "5DAYS",
                                  "\r",          "x",
                                  ";",           "\t",
                                  "\x01",        "\xF0\x9F\x98\x80",
                                  "\xEF\xBB\xBF"};

std::string RandomText(std::mt19937 &random, std::size_t pieces) {
    std::string s;
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kFragments) - 1);
    for (std::size_t i = 0; i < pieces; ++i) s += kFragments[pick(random)];
    return s;
}

TEST(Rescan, RandomEditsGiveTheTokensOfAScanFromTheTop) {
    std::mt19937 random(7);
    const common::ScanSettings settings = Keywords();
    common::Scanner scanner(settings);
    for (int round = 0; round < 200; ++round) {
        std::string bytes = RandomText(random, 60);
        testing_lsp::IndexedStore scanned;
        scanned.ScanAll(bytes, scanner);
        for (int edit = 0; edit < 20; ++edit) {
            std::uniform_int_distribution<std::size_t> at(0, bytes.size());
            std::size_t from = at(random), to = at(random);
            if (from > to) std::swap(from, to);
            const std::string added =
                RandomText(random, std::uniform_int_distribution<std::size_t>(0, 4)(random));
            bytes.replace(from, to - from, added);
            scanned.Update(bytes, from, to - from, added.size(), scanner);
            ASSERT_EQ(PiecesOf(scanned), ScanFromTop(bytes, settings))
                << "round " << round << " edit " << edit;
        }
    }
}

TEST(Rescan, AnEditScansItsLineOnlyUnlessItOpensAComment) {
    const common::ScanSettings settings = Keywords();
    common::Scanner scanner(settings);
    std::string bytes;
    for (int i = 0; i < 20000; ++i) bytes += "MA5:=MA(CLOSE,5); 'text'\n";  // 25 bytes a line
    testing_lsp::IndexedStore scanned;
    scanned.ScanAll(bytes, scanner);
    struct Edit {
        std::size_t at;
        const char *added;
        bool local;
    };
    const Edit edits[] = {
        {400001, "X", true},         // inside a name
        {400002, "\n", true},        // a new line
        {25 * 500, "{", false},      // opens a comment that runs on through every line after it
        {25 * 500 + 5, "X", true},   // inside that comment
        {25 * 500 + 1, "}", false},  // closes it: every line after it is formula text again
        {25 * 500, "", true},        // no change
    };
    for (const Edit &e : edits) {
        const std::string added = e.added;
        bytes.insert(e.at, added);
        scanned.Update(bytes, e.at, 0, added.size(), scanner);
        if (e.local) {
            EXPECT_LT(lsp::TokenStoreAccess::LastScanned(scanned), 200u) << e.at;
        } else {
            EXPECT_GT(lsp::TokenStoreAccess::LastScanned(scanned), bytes.size() / 2) << e.at;
        }
        ASSERT_EQ(PiecesOf(scanned), ScanFromTop(bytes, settings));
    }
}

// A byte-order mark is one blank only at the document's very start: the
// first line is scanned as a whole text, every later one as the text
// before it continued, however the scan comes to it (opened, or again after
// an edit of that line).
TEST(Rescan, AByteOrderMarkIsOneOnlyAtTheDocumentsStart) {
    const std::string mark = "\xEF\xBB\xBF";
    lsp::Document document(mark + "A:=1;\n" + mark + "B:=2;\n", lsp::DocumentSettings());
    const auto first_token_of_line = [&](std::size_t line) {
        const std::size_t start = line == 0 ? 0 : document.Bytes().find('\n') + 1;
        return document.Tokens().At(document.Tokens().IndexAt(start));
    };
    const auto expect = [&](const char *what) {
        SCOPED_TRACE(what);
        const common::Token first = first_token_of_line(0), second = first_token_of_line(1);
        EXPECT_EQ(first.code, TOKEN_SPACE);
        EXPECT_EQ(first.length, 3u);
        // The mark's bytes and B: one name.
        EXPECT_EQ(second.code, TOKEN_NAME);
        EXPECT_EQ(second.length, 4u);
        EXPECT_EQ(PiecesOf(document.Tokens()),
                  ScanFromTop(document.Bytes(), common::ScanSettings()));
    };
    expect("opened");
    document.Replace(4, 4, "X");  // after the first line's A
    expect("the first line edited");
    document.Replace(15, 15, "Y");  // in the second line, after B:
    expect("the second line edited");
}

// Documents in GBK: the bytes scanned are the GBK bytes, edits re-encode
// them, and a character GBK cannot hold is the byte 0xFF.
TEST(Rescan, GbkDocumentsKeepTheirBytesThroughEdits) {
    lsp::DocumentSettings settings;
    settings.encoding = common::Encoding::kGbk;
    settings.scan = Keywords();
    lsp::Document document("\xE7\x9F\xAD:=1;\n{\xE9\x95\xBF\n}", settings);  // 短:=1; {长 }
    EXPECT_EQ(document.Bytes(), "\xB6\xCC:=1;\n{\xB3\xA4\n}");
    document.Replace(3, 3, "\xF0\x9F\x98\x80");  // an emoji after 短
    EXPECT_EQ(document.Bytes(), "\xB6\xCC\xFF:=1;\n{\xB3\xA4\n}");
    EXPECT_EQ(document.TextOffset(3), 7u);  // the emoji's byte leads to the text after it
    EXPECT_EQ(document.TextOffset(2), 3u);
    EXPECT_EQ(document.ByteOffset(7), 3u);
    document.Replace(12, 13, "");  // the '{' goes
    const lsp::Document fresh(document.Text(), settings);
    EXPECT_EQ(document.Bytes(), fresh.Bytes());
    EXPECT_EQ(PiecesOf(document.Tokens()), PiecesOf(fresh.Tokens()));
}

TEST(Rescan, RandomEditsOfAGbkDocumentMatchAFreshOne) {
    std::mt19937 random(11);
    lsp::DocumentSettings settings;
    settings.encoding = common::Encoding::kGbk;
    settings.scan = Keywords();
    const char *const utf8[] = {"{",  "}", "\n", "'", "\xE7\x9F\xAD", "\xF0\x9F\x98\x80",
                                "MA", " ", ":="};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(utf8) - 1);
    for (int round = 0; round < 50; ++round) {
        std::string text;
        for (int i = 0; i < 30; ++i) text += utf8[pick(random)];
        lsp::Document document(text, settings);
        for (int edit = 0; edit < 10; ++edit) {
            const auto [from, to] = RandomRange(document.Text(), random);
            document.Replace(from, to, utf8[pick(random)]);
            const lsp::Document fresh(document.Text(), settings);
            ASSERT_EQ(document.Bytes(), fresh.Bytes());
            ASSERT_EQ(PiecesOf(document.Tokens()), PiecesOf(fresh.Tokens()));
        }
    }
}

// The index of lines kept through random edits, long lines and lone
// carriage returns among them (their marks, and where they begin in the
// GBK bytes), is the index of a fresh document of the same text: the same
// line starts and marks, every offset converted between the text and the
// bytes from the point before it as in the fresh one, and the same tokens
// scanned by its lines.
TEST(Rescan, RandomEditsKeepTheLineIndexOfAFreshDocument) {
    const std::string long_run(700, 'x');
    const char *const utf8[] = {"\n", "\r",  "\r\n",          "\xE7\x9F\xAD", "\xF0\x9F\x98\x80",
                                "{",  "MA ", long_run.c_str()};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(utf8) - 1);
    for (const common::Encoding encoding : {common::Encoding::kUtf8, common::Encoding::kGbk}) {
        SCOPED_TRACE(encoding == common::Encoding::kGbk ? "gbk" : "utf-8");
        std::mt19937 random(23);
        lsp::DocumentSettings settings;
        settings.encoding = encoding;
        settings.scan = Keywords();
        for (int round = 0; round < 12; ++round) {
            std::string text;
            for (int i = 0; i < 20; ++i) text += utf8[pick(random)];
            lsp::Document document(text, settings);
            for (int edit = 0; edit < 12; ++edit) {
                const auto [from, to] = RandomRange(document.Text(), random);
                std::string with;
                for (std::size_t n = random() % 4; n > 0; --n) with += utf8[pick(random)];
                document.Replace(from, to, with);
                const lsp::Document fresh(document.Text(), settings);
                const lsp::LineIndex &lines = document.Lines(), &want = fresh.Lines();
                ASSERT_EQ(lines.Count(), want.Count());
                for (std::size_t line = 0; line < want.Count(); ++line) {
                    ASSERT_EQ(lines.Start(line), want.Start(line)) << line;
                    ASSERT_EQ(lines.ByteStart(line), want.ByteStart(line)) << line;
                }
                ASSERT_EQ(lines.Marks(), want.Marks());
                ASSERT_EQ(PiecesOf(document.Tokens()), PiecesOf(fresh.Tokens()));
                std::uniform_int_distribution<std::size_t> byte(0, fresh.Bytes().size()),
                    offset(0, fresh.Text().size());
                for (int i = 0; i < 200; ++i) {
                    const std::size_t b = byte(random), t = offset(random);
                    ASSERT_EQ(document.TextOffset(b), fresh.TextOffset(b)) << b;
                    ASSERT_EQ(document.ByteOffset(t), fresh.ByteOffset(t)) << t;
                }
            }
        }
    }
}

// The document's scanner keeps its keyword lists from one scan to the
// next: texts one after another, in any start condition, and after a scan
// whose consumer threw, give what a scanner made for each gives.
TEST(Rescan, OneScannerServesManyTexts) {
    std::mt19937 random(7);
    common::ScanSettings settings = Keywords();
    common::Scanner scanner(settings);
    using Tokens = std::vector<std::vector<std::size_t>>;
    const auto collect = [](Tokens &out) {
        return [&out](const common::Token &t) {
            out.push_back({t.offset, t.length, static_cast<std::size_t>(t.code)});
        };
    };
    for (int round = 0; round < 200; ++round) {
        const std::string text = RandomText(random, 1 + random() % 40);
        const int starts[] = {FORMULALEX_IN_COMMENT, FORMULALEX_IN_STRING, FORMULALEX_INITIAL};
        settings.start = starts[round % 3];
        Tokens reused, fresh;
        std::string failure;
        if (round % 10 == 5) {
            EXPECT_THROW(scanner.Scan(
                             text, settings.start,
                             [](const common::Token &) { throw std::runtime_error("x"); }, failure),
                         std::runtime_error);
        }
        ASSERT_TRUE(scanner.Scan(text, settings.start, collect(reused), failure)) << failure;
        ASSERT_TRUE(common::Scan(text, settings, collect(fresh), failure)) << failure;
        ASSERT_EQ(reused, fresh) << "round " << round;
    }
    // The lists are the ones it was made with.
    Tokens tokens;
    std::string failure;
    ASSERT_TRUE(scanner.Scan("ma drawtext x", FORMULALEX_INITIAL, collect(tokens), failure));
    ASSERT_EQ(tokens.size(), 5u);
    EXPECT_EQ(tokens[0][2], static_cast<std::size_t>(TOKEN_KEYWORD1));
    EXPECT_EQ(tokens[2][2], static_cast<std::size_t>(TOKEN_KEYWORD2));
    EXPECT_EQ(tokens[4][2], static_cast<std::size_t>(TOKEN_NAME));
}

}  // namespace
