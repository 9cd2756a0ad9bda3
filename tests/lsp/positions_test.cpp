// SPDX-License-Identifier: MIT
// Protocol positions against byte offsets: both encodings, surrogate
// pairs, every kind of line ending, positions out of range; the line index
// kept through edits.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "lsp/positions.h"

namespace lsp = formulalex::lsp;

namespace {

using lsp::Position;
using lsp::PositionEncoding;

// One row gives a position and the byte offset it must lead to. The position may lie outside the
// text or inside a character; the offset is then the nearest place it is brought back to.
struct Case {
    const char *name;
    std::string text;
    std::size_t line, character;
    PositionEncoding encoding;
    std::size_t offset;
};

// Printed by its name: as raw bytes gtest would read the padding.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// "a😀b": the emoji is 4 UTF-8 bytes and 2 UTF-16 units.  "短" is 3 bytes, 1 unit.
const std::string kEmoji =
    "a\xF0\x9F\x98\x80"
    "b";
const std::string kChinese =
    "\xE7\x9F\xAD:=1;\n\xE7\x9F\xAD"
    "x";

// After the emoji the UTF-16 character is 1 + 2 = 3 and the offset 1 + 4 = 5. A position inside a
// character goes back to its start. On the second Chinese line the offset is 8 bytes for the first
// line with its line feed, plus 3 for 短, so 11. Past a line's end the offset stops before the line
// break, and past the last line it is the end of the text.
const Case kCases[] = {
    {"ascii", "MA5:=MA(CLOSE,5);", 0, 4, PositionEncoding::kUtf16, 4},
    {"after surrogate pair utf16", kEmoji, 0, 3, PositionEncoding::kUtf16, 5},
    {"after emoji utf8", kEmoji, 0, 5, PositionEncoding::kUtf8, 5},
    {"inside surrogate pair", kEmoji, 0, 2, PositionEncoding::kUtf16, 1},
    {"inside utf8 sequence", kEmoji, 0, 3, PositionEncoding::kUtf8, 1},
    {"chinese utf16", kChinese, 0, 1, PositionEncoding::kUtf16, 3},
    {"chinese utf8", kChinese, 0, 3, PositionEncoding::kUtf8, 3},
    {"second line utf16", kChinese, 1, 1, PositionEncoding::kUtf16, 11},
    {"past line end", "ab\ncd", 0, 9, PositionEncoding::kUtf16, 2},
    {"past last line", "ab\ncd", 7, 0, PositionEncoding::kUtf16, 5},
    {"crlf", "ab\r\ncd", 1, 1, PositionEncoding::kUtf16, 5},
    {"crlf line end", "ab\r\ncd", 0, 5, PositionEncoding::kUtf16, 2},
    {"lone cr", "ab\rcd", 1, 0, PositionEncoding::kUtf16, 3},
    {"empty last line", "ab\n", 1, 0, PositionEncoding::kUtf8, 3},
};

class PositionCases : public testing::TestWithParam<Case> {};

TEST_P(PositionCases, OffsetOfPosition) {
    const Case &c = GetParam();
    lsp::LineIndex lines;
    lines.Build(c.text);
    EXPECT_EQ(lsp::OffsetOf(c.text, lines, {c.line, c.character}, c.encoding), c.offset);
}

// Only the offset is compared, because a position out of range does not come back as it was: 0:9
// in "ab\ncd" gives offset 2, and that offset is position 0:2.
TEST_P(PositionCases, PositionOfThatOffsetLeadsBackToIt) {
    const Case &c = GetParam();
    lsp::LineIndex lines;
    lines.Build(c.text);
    const Position p = lsp::PositionOf(c.text, lines, c.offset, c.encoding);
    EXPECT_EQ(lsp::OffsetOf(c.text, lines, p, c.encoding), c.offset);
}

INSTANTIATE_TEST_SUITE_P(Table, PositionCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &i) {
                             // Names of gtest parameters may hold only letters, digits and
                             // underscores, and must differ from each other. "crlf line end"
                             // becomes crlf_line_end, so two cases must not differ in blanks or
                             // marks alone.
                             std::string n = i.param.name;
                             for (char &ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(Positions, CountsUnitsOfEachEncoding) {
    // The range is in bytes whatever the encoding; only the result is in units. The text counts 1
    // + 2 + 1 in UTF-16 and 1 + 4 + 1 in UTF-8.
    EXPECT_EQ(lsp::Units(kEmoji, 0, kEmoji.size(), PositionEncoding::kUtf16), 4u);
    EXPECT_EQ(lsp::Units(kEmoji, 0, kEmoji.size(), PositionEncoding::kUtf8), 6u);
    EXPECT_EQ(lsp::Units(kChinese, 0, 3, PositionEncoding::kUtf16), 1u);
}

TEST(Positions, PositionsOfEveryOffsetOfAMixedText) {
    // The four lines start at bytes 0, 5, 12 and 14, and end with "\r\n", "\r", "\n" and the end
    // of the text.
    const std::string text = "\xE7\x9F\xAD\r\n" + kEmoji + "\r{\n}";
    lsp::LineIndex lines;
    lines.Build(text);
    ASSERT_EQ(lines.Count(), 4u);
    const Position expected[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 3},
                                 {1, 4}, {2, 0}, {2, 1}, {3, 0}, {3, 1}};
    // Each offset goes with the position at the same index above. Offsets inside a character and
    // the one between "\r" and "\n" are left out. The last, 15, is the end of the text.
    const std::size_t offsets[] = {0, 3, 5, 6, 10, 11, 12, 13, 14, 15};
    for (std::size_t i = 0; i < std::size(offsets); ++i) {
        const Position p = lsp::PositionOf(text, lines, offsets[i], PositionEncoding::kUtf16);
        EXPECT_EQ(p.line, expected[i].line) << offsets[i];
        EXPECT_EQ(p.character, expected[i].character) << offsets[i];
    }
}

// The whole list is compared, so a line too many or too few shows up as well as a wrong start.
std::vector<std::size_t> StartsOf(const lsp::LineIndex &lines) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < lines.Count(); ++i) starts.push_back(lines.Start(i));
    return starts;
}

// Edits that join and part "\r" and "\n", at the ends of the text too: the
// index kept through them holds the starts of one built anew.
TEST(LineIndex, AnEditedIndexHoldsTheStartsOfTheNewText) {
    std::mt19937 random(3);
    // "\r" and "\n" are also pieces of their own, so an edit can bring them together: "\ra" has
    // starts 0 and 1, and a "\n" put in at 1 makes them 0 and 2.
    const char *const pieces[] = {"\r", "\n", "\r\n", "a", "\xE7\x9F\xAD"};
    const auto text_of = [&](std::size_t count) {
        std::string s;
        for (std::size_t i = 0; i < count; ++i) s += pieces[random() % std::size(pieces)];
        return s;
    };
    for (int round = 0; round < 300; ++round) {
        std::string text = text_of(random() % 12);
        lsp::LineIndex kept;
        kept.Build(text);
        for (int edit = 0; edit < 10; ++edit) {
            // The + 1 lets an edit begin or end at the very end of the text, and keeps the modulus
            // above zero when the text is empty.
            std::size_t from = random() % (text.size() + 1), to = random() % (text.size() + 1);
            if (from > to) std::swap(from, to);
            const std::string added = text_of(random() % 3);
            text.replace(from, to - from, added);
            // The text is changed first: Update gets the new text, the place of the edit, and how
            // many bytes went and came there. Both counts may be 0.
            kept.Update(text, from, to - from, added.size());
            lsp::LineIndex fresh;
            fresh.Build(text);
            // The kept index goes on into the next edit, so a wrong start would spoil all later
            // ones; the test stops at the first and names it.
            ASSERT_EQ(StartsOf(kept), StartsOf(fresh)) << "round " << round << " edit " << edit;
        }
    }
}

}  // namespace
