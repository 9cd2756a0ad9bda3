// SPDX-License-Identifier: MIT
// The programs' keyword words against the library's: the server's word
// list (completion, hover) and the tool's scan, which hands the list to the
// library, must agree on where a list's words begin and end and on their
// case, for any blanks between them.  And both programs read keyword files
// under one bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "common/default_keywords.h"
#include "common/scan.h"
#include "common/words.h"

namespace common = formulalex::common;

namespace {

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
