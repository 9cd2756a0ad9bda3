// SPDX-License-Identifier: MIT
// The programs' keyword words against the library's: the server's word
// list (completion, hover) and the tool's scan, which hands the list to the
// library, must agree on where a list's words begin and end and on their
// case, for any blanks between them.  And both programs read keyword files
// under one bound.  Lists, given in UTF-8 or GBK, match in the text's
// encoding, in both programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "common/default_keywords.h"
#include "common/scan.h"
#include "common/words.h"
#include "test_client.h"

namespace common = formulalex::common;

namespace {

using formulalex::lsp::json;

// Tabs, CR LF, blank lines, repeated blanks, FF and VT, mixed case and
// repeats.
const std::string kList = "  ma\tCross\r\n\r\nMA   ref\vx\fY\n\tma cross\t";

TEST(KeywordWords, SplitAtEveryBlankRunUpperCasedWithoutRepeats) {
    EXPECT_EQ(common::KeywordWords(kList),
              (std::vector<std::string>{"MA", "CROSS", "REF", "X", "Y"}));
    EXPECT_TRUE(common::KeywordWords("").empty());
    EXPECT_TRUE(common::KeywordWords(" \t\r\n\f\v").empty());
    EXPECT_EQ(common::KeywordWords("a,b;c"), (std::vector<std::string>{"A,B;C"}));
}

// Every name of a text is a keyword to the library exactly when the
// server's words hold it upper-cased.
TEST(KeywordWords, AgreeWithTheLibrarysScan) {
    const std::vector<std::string> words = common::KeywordWords(kList);
    const std::set<std::string> held(words.begin(), words.end());
    common::ScanSettings settings;
    settings.keywords[0] = kList;
    const std::string text = "ma Ma cross CROSS Ref x y macross crossref mac z MAX r";
    std::string failure;
    std::size_t names = 0, keywords = 0;
    ASSERT_TRUE(common::Scan(
        text, settings,
        [&](const common::Token &t) {
            if (t.code != TOKEN_NAME && t.code != TOKEN_KEYWORD1) return;
            const std::string name = text.substr(t.offset, t.length);
            EXPECT_EQ(t.code == TOKEN_KEYWORD1, held.count(common::UpperCase(name)) == 1) << name;
            ++names;
            keywords += t.code == TOKEN_KEYWORD1;
        },
        failure))
        << failure;
    EXPECT_EQ(names, 13u);
    EXPECT_EQ(keywords, 7u);
}

TEST(UpperCase, OnlyTheAsciiLettersChange) {
    EXPECT_EQ(common::UpperCase("az AZ `{@[ 09_"), "AZ AZ `{@[ 09_");
    EXPECT_EQ(common::LowerCase("az AZ `{@[ 09_"), "az az `{@[ 09_");
    // UTF-8 and GBK bytes, and the Latin-1 letters, are left alone.
    const std::string high = "\xc3\xa9\xe4\xb8\xad\xd6\xd0\xe9\xff\xc9";
    EXPECT_EQ(common::UpperCase("x" + high), "X" + high);
    EXPECT_EQ(common::LowerCase("X" + high), "x" + high);
}

// 均线 in UTF-8 and in GBK; 😀 has no GBK form.
const std::string kJunXianUtf8 = "\xE5\x9D\x87\xE7\xBA\xBF", kJunXianGbk = "\xBE\xF9\xCF\xDF";
const std::string kEmoji = "\xF0\x9F\x98\x80";

TEST(KeywordsIn, WritesTheWordsInTheTextsEncoding) {
    const struct {
        const char *name;
        std::string list;
        common::Encoding encoding;
        std::string expected;
    } cases[] = {
        {"ASCII stays", " ma\tCROSS\n", common::Encoding::kGbk, " ma\tCROSS\n"},
        {"UTF-8 into GBK, blanks kept", "MA " + kJunXianUtf8 + "\tx" + kJunXianUtf8,
         common::Encoding::kGbk, "MA " + kJunXianGbk + "\tx" + kJunXianGbk},
        {"UTF-8 for UTF-8 stays", "MA " + kJunXianUtf8 + " " + kEmoji, common::Encoding::kUtf8,
         "MA " + kJunXianUtf8 + " " + kEmoji},
        {"GBK into UTF-8", kJunXianGbk + " MA", common::Encoding::kUtf8, kJunXianUtf8 + " MA"},
        {"GBK for GBK stays", kJunXianGbk + " MA", common::Encoding::kGbk, kJunXianGbk + " MA"},
        {"a word GBK cannot hold is left out", "A" + kEmoji + " " + kJunXianUtf8,
         common::Encoding::kGbk, " " + kJunXianGbk},
        {"so is one with a byte that is no GBK character", kJunXianGbk + " X\xFF MA",
         common::Encoding::kUtf8, kJunXianUtf8 + "  MA"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(common::KeywordsIn(c.list, c.encoding), c.expected) << c.name;
}

// One scanner for texts of both encodings, as the tool keeps one for all its
// files: the list matches in each, back and forth.
TEST(KeywordsIn, OneScannerMatchesInEachTextsEncoding) {
    common::ScanSettings settings;
    settings.keywords[0] = "MA " + kJunXianUtf8;
    common::Scanner scanner(settings);
    for (const auto encoding :
         {common::Encoding::kGbk, common::Encoding::kUtf8, common::Encoding::kGbk}) {
        const std::string text =
            (encoding == common::Encoding::kGbk ? kJunXianGbk : kJunXianUtf8) + ":=MA;";
        std::vector<int> codes;
        std::string failure;
        common::ScanShape shape;
        shape.encoding = encoding;
        ASSERT_TRUE(scanner.Scan(
            text, FORMULALEX_INITIAL, [&](const common::Token &t) { codes.push_back(t.code); },
            failure, shape))
            << failure;
        EXPECT_EQ(codes, (std::vector<int>{TOKEN_KEYWORD1, TOKEN_OPERATOR, TOKEN_KEYWORD1,
                                           TOKEN_OPERATOR}))
            << common::EncodingName(encoding);
    }
}

// The server's settings arrive as UTF-8 JSON; a GBK document is scanned in
// its GBK bytes, and its names match the list as a UTF-8 document's do.
TEST(KeywordsIn, TheServersListMatchesAGbkDocument) {
    const std::string text = kJunXianUtf8 + ":=MA(C,5);\nX:=" + kJunXianUtf8 + "+1;";
    json data[2];
    json legend;
    for (const char *encoding : {"utf-8", "gbk"}) {
        SCOPED_TRACE(encoding);
        testing_lsp::Client client(
            formulalex::lsp::DocumentSettings(), json::object(),
            {{"formulalex", {{"encoding", encoding}, {"keywords1", kJunXianUtf8 + " MA"}}}});
        client.Open("file:///k.fml", text);
        legend = client.InitializeResult().at(
            "/capabilities/semanticTokensProvider/legend/tokenTypes"_json_pointer);
        data[encoding[0] == 'g'] = client
                                       .Request("textDocument/semanticTokens/full",
                                                {{"textDocument", {{"uri", "file:///k.fml"}}}})
                                       .at("data");
    }
    EXPECT_EQ(data[1], data[0]);
    // The first token, 均线, is a function of the first list, not a variable.
    ASSERT_GE(data[1].size(), 5u);
    EXPECT_EQ(legend.at(data[1][3].get<std::size_t>()), "function");
}

// A keyword file of up to kKeywordFileLimit bytes is read whole, by the
// tool and, for its default lists, by the server alike; one more byte is
// too many.
TEST(ReadKeywordFile, ReadsUpToTheOneBound) {
    const std::string path = ::testing::TempDir() + "keyword_words_test_list.txt";
    for (const std::size_t size : {common::kKeywordFileLimit, common::kKeywordFileLimit + 1}) {
        SCOPED_TRACE(size);
        std::string list;
        while (list.size() < size) list += "WORD ";
        list.resize(size, 'W');
        std::FILE *file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(list.data(), 1, list.size(), file), list.size());
        ASSERT_EQ(std::fclose(file), 0);
        std::string words;
        std::size_t nul_offset = 0;
        const common::ReadStatus status = common::ReadKeywordFile(path, words, nul_offset);
        if (size <= common::kKeywordFileLimit) {
            ASSERT_EQ(status, common::ReadStatus::kRead);
            EXPECT_EQ(words, list);
            EXPECT_EQ(nul_offset, std::string::npos);
        } else {
            EXPECT_EQ(status, common::ReadStatus::kTooLarge);
        }
    }
    std::remove(path.c_str());
}

}  // namespace
