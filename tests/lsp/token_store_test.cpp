// SPDX-License-Identifier: MIT
// The token store (TokenStore) against plain rows of offset, length and
// code: every token, walks from every index and lookups at every offset,
// through random documents with long tokens and random edits.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "reference_tokens.h"
#include "lsp/token_store.h"

namespace common = formulalex::common;
namespace lsp = formulalex::lsp;

namespace {

using testing_lsp::Pieces;
using testing_lsp::ScanFromTop;
constexpr std::size_t kBlock = lsp::TokenStore::kBlock;

std::vector<std::size_t> Row(const common::Token &t) {
    return {t.offset, t.length, static_cast<std::size_t>(t.code)};
}

// Every way of reading `store` gives the rows of `expected`.
void ExpectHolds(const lsp::TokenStore &store, const Pieces &expected, std::size_t size) {
    const std::size_t n = expected.size();
    ASSERT_EQ(store.Count(), n);
    std::size_t i = 0;
    for (auto c = store.begin(); c != store.end(); ++c, ++i) {
        ASSERT_LT(i, n);
        ASSERT_EQ(c.Index(), i);
        ASSERT_EQ(c.Offset(), expected[i][0]);
        ASSERT_EQ(Row(*c), expected[i]) << "walked to " << i;
    }
    ASSERT_EQ(i, n);
    for (i = 0; i < n; ++i) {
        ASSERT_EQ(Row(store.At(i)), expected[i]) << "token " << i;
        auto c = store.From(i);
        ASSERT_EQ(c.Index(), i);
        ++c;
        if (i + 1 < n) {
            ASSERT_EQ(Row(*c), expected[i + 1]) << "after token " << i;
        } else {
            ASSERT_TRUE(c == store.end());
        }
    }
    ASSERT_TRUE(store.From(n) == store.end());
    // The token an offset falls in: the last that starts at or before it.
    std::size_t holder = 0;
    for (std::size_t offset = 0; offset <= size + 1; ++offset) {
        while (holder + 1 < n && expected[holder + 1][0] <= offset) ++holder;
        ASSERT_EQ(store.IndexAt(offset), holder) << "offset " << offset;
        const auto c = store.CursorAt(offset);
        ASSERT_EQ(c.Index(), holder) << "offset " << offset;
        if (n > 0) {
            ASSERT_EQ(c.Offset(), expected[holder][0]) << "offset " << offset;
        }
    }
}

common::ScanSettings Keywords() {
    common::ScanSettings s;
    s.keywords[0] = "MA CLOSE";
    s.keywords[1] = "DRAWTEXT";
    return s;
}

// Pieces of formulas, among them names, strings, blanks and brace comment
// lines of about 255 bytes and of thousands.
std::vector<std::string> Fragments() {
    std::vector<std::string> out = {"{", "}", "\n",           "'",   "MA5:=MA(CLOSE,5);", " ",
                                    "x", ";", "\xE7\x9F\xAD", "\r\n"};
    for (const std::size_t n : {253, 254, 255, 256, 257})
        out.insert(out.end(), {"\n" + std::string(n, 'A') + ";",
                               "'" + std::string(n - 2, 's') + "'", std::string(n, ' ') + "x"});
    out.push_back("{" + std::string(6000, 'c') + "\n");
    out.push_back("'" + std::string(9000, 's') + "'");
    return out;
}

std::string RandomText(std::mt19937 &random, const std::vector<std::string> &fragments,
                       std::size_t pieces) {
    std::string s;
    std::uniform_int_distribution<std::size_t> pick(0, fragments.size() - 1);
    // The long comment and string are picked seldom, the rest evenly.
    for (std::size_t i = 0; i < pieces; ++i) {
        std::size_t f = pick(random);
        if (f + 2 >= fragments.size() && random() % 8 != 0) f = random() % (fragments.size() - 2);
        s += fragments[f];
    }
    return s;
}

TEST(TokenStore, RandomDocumentsAndEditsReadAsThePlainRows) {
    std::mt19937 random(5);
    const common::ScanSettings settings = Keywords();
    common::Scanner scanner(settings);
    const std::vector<std::string> fragments = Fragments();
    std::set<std::size_t> lengths;  // of the tokens checked, to see the long ones were among them
    for (int round = 0; round < 40; ++round) {
        std::string bytes = RandomText(random, fragments, 300);
        testing_lsp::IndexedStore store;
        store.ScanAll(bytes, scanner);
        Pieces expected = ScanFromTop(bytes, settings);
        ASSERT_NO_FATAL_FAILURE(ExpectHolds(store, expected, bytes.size())) << "round " << round;
        for (int edit = 0; edit < 12; ++edit) {
            // Half the edits start at a block's first token or next to it.
            std::size_t from = std::uniform_int_distribution<std::size_t>(0, bytes.size())(random);
            const std::size_t blocks = expected.size() / kBlock;
            if (random() % 2 == 0 && blocks > 0) {
                const std::size_t token = (1 + random() % blocks) * kBlock - 1 + random() % 3;
                if (token < expected.size()) from = expected[token][0];
            }
            const std::size_t to = std::min(bytes.size(), from + random() % 3 * (random() % 300));
            const std::string added = RandomText(random, fragments, random() % 4);
            bytes.replace(from, to - from, added);
            store.Update(bytes, from, to - from, added.size(), scanner);
            expected = ScanFromTop(bytes, settings);
            for (const auto &row : expected) lengths.insert(row[1]);
            ASSERT_NO_FATAL_FAILURE(ExpectHolds(store, expected, bytes.size()))
                << "round " << round << " edit " << edit;
        }
    }
    for (const std::size_t n : {254, 255, 256}) EXPECT_EQ(lengths.count(n), 1u) << n;
    EXPECT_GT(*lengths.rbegin(), 5000u);
}

// Edits in a document of short tokens, at the first token of a block and
// next to it: each moves the tokens after it between blocks.
TEST(TokenStore, EditsAtBlockBoundaries) {
    const common::ScanSettings settings = Keywords();
    common::Scanner scanner(settings);
    std::string line;
    for (int i = 0; i < 40; ++i) line += "x;";  // 80 tokens a line, with the line feed 81
    line += "\n";
    struct Edit {
        std::size_t token;  // where the edit starts
        std::size_t removed;
        std::string added;
    };
    const Edit edits[] = {
        {kBlock, 0, "y"},                              // a name grows: the token count stays
        {kBlock, 0, ";"},                              // one token more
        {kBlock - 1, 2, ""},                           // two fewer
        {2 * kBlock, 0, std::string(300, 'A') + ";"},  // a long one and a short one
        {2 * kBlock + 1, 1, "\n"},                     // a new line
        {3 * kBlock, 0, "{"},                          // a comment from here to the end
        {3 * kBlock, 1, ""},                           // and gone again
    };
    for (const Edit &e : edits) {
        SCOPED_TRACE(e.token);
        std::string bytes;
        for (int i = 0; i < 10; ++i) bytes += line;
        testing_lsp::IndexedStore store;
        store.ScanAll(bytes, scanner);
        const std::size_t from = ScanFromTop(bytes, settings).at(e.token)[0];
        bytes.replace(from, e.removed, e.added);
        store.Update(bytes, from, e.removed, e.added.size(), scanner);
        ASSERT_NO_FATAL_FAILURE(ExpectHolds(store, ScanFromTop(bytes, settings), bytes.size()));
    }
}

// Tokens added at the end of a text whose tokens fill its blocks exactly:
// the edit makes a block, which must get its base like any other.
TEST(TokenStore, TokensAddedAtTheEndMakeANewBlock) {
    const common::ScanSettings settings = Keywords();
    common::Scanner scanner(settings);
    for (const std::size_t blocks : {std::size_t{1}, std::size_t{2}}) {
        SCOPED_TRACE(blocks);
        std::string bytes;
        for (std::size_t i = 0; i < blocks * kBlock / 2; ++i) bytes += "A\n";  // two tokens a line
        testing_lsp::IndexedStore store;
        store.ScanAll(bytes, scanner);
        ASSERT_EQ(store.Count(), blocks * kBlock);
        const std::size_t from = bytes.size();
        const std::string added = "B:=1;\n";
        bytes += added;
        store.Update(bytes, from, 0, added.size(), scanner);
        ASSERT_NO_FATAL_FAILURE(ExpectHolds(store, ScanFromTop(bytes, settings), bytes.size()));
        EXPECT_EQ(store.CursorAt(from).Offset(), from);
    }
}

TEST(TokenStore, AnEmptyDocumentHoldsNoTokensAndTakesText) {
    const common::ScanSettings settings = Keywords();
    common::Scanner scanner(settings);
    testing_lsp::IndexedStore store;
    store.ScanAll("", scanner);
    ASSERT_NO_FATAL_FAILURE(ExpectHolds(store, {}, 0));
    EXPECT_TRUE(store.begin() == store.end());
    const std::string text = "MA5:=MA(CLOSE,5);\n{" + std::string(400, 'c') + "\n}";
    store.Update(text, 0, 0, text.size(), scanner);
    ASSERT_NO_FATAL_FAILURE(ExpectHolds(store, ScanFromTop(text, settings), text.size()));
    store.Update("", 0, text.size(), 0, scanner);
    ASSERT_NO_FATAL_FAILURE(ExpectHolds(store, {}, 0));
}

}  // namespace
