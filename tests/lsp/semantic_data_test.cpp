// SPDX-License-Identifier: MIT
// The semantic tokens of a document in the packed form in which the server
// keeps them: the numbers of a known text, whole and in ranges, in both
// position encodings; every number has its one form, comes back whole,
// small and large, and it takes less room.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "packed_numbers.h"
#include "lsp/semantic_tokens.h"

namespace lsp = formulalex::lsp;

namespace {

using lsp::PositionEncoding;
using testing_lsp::Pack;
using testing_lsp::Unpack;

// Five numbers a token: line step, start (from the token before on the same
// line, else from the line's start), length, type, modifiers.  A comment
// line of 200 characters has a length of two bytes packed; "\xE7\x9F\xAD"
// is one UTF-16 unit and three UTF-8 bytes; MA is in the first keyword list
// (function, defaultLibrary), 5DAYS is invalid (operator, deprecated).
const std::string kText =
    "A:=1;\n  B\n//" + std::string(198, 'x') + "\n\xE7\x9F\xAD:=2;\nMA(5DAYS)";
constexpr std::size_t kLine2 = 10, kLine3 = 211, kEnd = 228;

TEST(SemanticData, TokensOfAKnownText) {
    const struct {
        const char *name;
        PositionEncoding encoding;
        std::size_t from, to;
        std::vector<std::uint32_t> numbers;
    } cases[] = {
        {"whole, utf-16", PositionEncoding::kUtf16, 0, kEnd, {0, 0, 1, 0,   0, 0, 1, 2, 7, 0, 0, 2,
                                                              1, 6, 0, 0,   1, 1, 7, 0, 1, 2, 1, 0,
                                                              0, 1, 0, 200, 8, 0, 1, 0, 1, 0, 0, 0,
                                                              1, 2, 7, 0,   0, 2, 1, 6, 0, 0, 1, 1,
                                                              7, 0, 1, 0,   2, 1, 1, 0, 2, 1, 7, 0,
                                                              0, 1, 5, 7,   2, 0, 5, 1, 7, 0}},
        {"whole, utf-8", PositionEncoding::kUtf8, 0, kEnd, {0, 0, 1, 0,   0, 0, 1, 2, 7, 0, 0, 2,
                                                            1, 6, 0, 0,   1, 1, 7, 0, 1, 2, 1, 0,
                                                            0, 1, 0, 200, 8, 0, 1, 0, 3, 0, 0, 0,
                                                            3, 2, 7, 0,   0, 2, 1, 6, 0, 0, 1, 1,
                                                            7, 0, 1, 0,   2, 1, 1, 0, 2, 1, 7, 0,
                                                            0, 1, 5, 7,   2, 0, 5, 1, 7, 0}},
        {"second line", PositionEncoding::kUtf16, 6, kLine2, {1, 2, 1, 0, 0}},
        {"from inside the comment",
         PositionEncoding::kUtf16,
         kLine2 + 50,
         kLine3 + 1,
         {2, 0, 200, 8, 0, 1, 0, 1, 0, 0}},
        {"an empty range", PositionEncoding::kUtf16, 7, 7, {}},
        {"the end before the start", PositionEncoding::kUtf16, kLine3, 3, {}},
    };
    lsp::DocumentSettings settings;
    settings.scan.keywords[0] = "MA";
    const lsp::Document document(kText, settings);
    ASSERT_EQ(document.Text().size(), kEnd);
    for (const auto &c : cases) {
        const std::string packed = lsp::SemanticData(document, c.encoding, false, c.from, c.to);
        EXPECT_EQ(Unpack(packed), c.numbers) << c.name;
        EXPECT_EQ(packed, Pack(c.numbers)) << c.name;
    }
}

// A NUL is an invalid token of its own (operator, deprecated) and the
// comment it is in goes on after it; a byte-order mark is a blank at the
// document's start and text (here the start of a name) on a later line.
TEST(SemanticData, NulBytesAndByteOrderMarksAsTheLibraryReadsThem) {
    const struct {
        const char *name;
        std::string text;
        std::vector<std::uint32_t> numbers;
    } cases[] = {
        {"a NUL in a comment", std::string("{a\0b}X", 6), {0, 0, 1, 8, 0, 0, 1, 1, 8, 0,
                                                           0, 1, 1, 7, 2, 0, 1, 1, 8, 0,
                                                           0, 1, 1, 8, 0, 0, 1, 1, 0, 0}},
        {"byte-order marks",
         "\xEF\xBB\xBF"
         "A\n\xEF\xBB\xBF"
         "B",
         {0, 1, 1, 0, 0, 1, 0, 2, 0, 0}},
    };
    for (const auto &c : cases) {
        const lsp::Document document(c.text, lsp::DocumentSettings());
        EXPECT_EQ(Unpack(lsp::SemanticData(document, PositionEncoding::kUtf16, false, 0,
                                           document.Text().size())),
                  c.numbers)
            << c.name;
    }
}

TEST(SemanticData, PackedNumbersHaveTheirOneForm) {
    const struct {
        std::uint32_t number;
        std::string bytes;
    } cases[] = {
        {0, std::string(1, '\0')},
        {1, "\x01"},
        {127, "\x7F"},
        {128, "\x80\x01"},
        {300, "\xAC\x02"},
        {16383, "\xFF\x7F"},
        {16384, std::string("\x80\x80\x01", 3)},
        {0xFFFFFFFFu, "\xFF\xFF\xFF\xFF\x0F"},
    };
    for (const auto &c : cases) EXPECT_EQ(Pack({c.number}), c.bytes) << c.number;
}

TEST(SemanticData, PackedTokensComeBackWhole) {
    std::mt19937 rng(3);
    const std::vector<std::vector<std::uint32_t>> cases = {
        {},
        {0, 0, 1, 2, 0},
        {127, 128, 16383, 16384, 0xFFFFFFFFu},
        [&] {
            std::vector<std::uint32_t> v(5000);
            for (std::uint32_t &x : v) x = rng() >> (rng() % 32);
            return v;
        }(),
    };
    for (const std::vector<std::uint32_t> &data : cases)
        EXPECT_EQ(Unpack(Pack(data)), data) << data.size() << " numbers";
}

TEST(SemanticData, TypicalTokensTakeAboutAByteANumber) {
    // Tokens of formulas: small line and column steps, short lengths, types.
    std::vector<std::uint32_t> data;
    for (int i = 0; i < 1000; ++i)
        data.insert(data.end(), {static_cast<std::uint32_t>(i % 7 == 0), 3, 2, 5, 0});
    EXPECT_EQ(Pack(data).size(), data.size());
}

}  // namespace
