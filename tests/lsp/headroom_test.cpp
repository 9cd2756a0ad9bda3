// SPDX-License-Identifier: MIT
// Growth by a margin (ReserveWithHeadroom) and the splice of a run into a
// container (Splice), for strings and vectors.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lsp/headroom.h"

namespace lsp = formulalex::lsp;

namespace {

// Growing one element at a time from `start` elements to twice that: the
// room never exceeds an eighth more than the contents, and the storage
// moves at most once per eighth of growth.
template <typename Container>
void ExpectModestAmortisedGrowth(std::size_t start) {
    Container c(start, 'a');
    c.shrink_to_fit();
    std::size_t moves = 0;
    const auto *data = c.data();
    for (std::size_t size = start + 1; size <= 2 * start; ++size) {
        lsp::ReserveWithHeadroom(c, size);
        c.push_back('b');
        ASSERT_EQ(c.size(), size);
        ASSERT_LE(c.capacity(), size + size / 8 + 1) << size;
        if (c.data() != data) ++moves, data = c.data();
    }
    EXPECT_GE(moves, 1u);
    EXPECT_LE(moves, 6u);  // 1.125^6 > 2
    EXPECT_EQ(c.front(), 'a');
    EXPECT_EQ(c.back(), 'b');
}

TEST(Headroom, GrowthKeepsAnEighthOfRoom) {
    for (const std::size_t start : {std::size_t(1000), std::size_t(1) << 20}) {
        SCOPED_TRACE(start);
        ExpectModestAmortisedGrowth<std::string>(start);
        ExpectModestAmortisedGrowth<std::vector<std::uint8_t>>(start);
    }
}

TEST(Headroom, SpliceReplacesTheRange) {
    const struct {
        std::size_t from, to;
        std::string added, expected;
    } cases[] = {
        {2, 4, "XY", "abXYef"},      // as many as removed
        {2, 4, "X", "abXef"},        // fewer
        {2, 4, "XYZW", "abXYZWef"},  // more
        {0, 6, "", ""},              // all gone
        {6, 6, "gh", "abcdefgh"},    // at the end
        {0, 0, "", "abcdef"},        // nothing
    };
    for (const auto &c : cases) {
        std::string s = "abcdef";
        std::vector<char> v(s.begin(), s.end());
        lsp::Splice(s, c.from, c.to, c.added.begin(), c.added.end());
        lsp::Splice(v, c.from, c.to, c.added.begin(), c.added.end());
        EXPECT_EQ(s, c.expected) << c.from << " " << c.to << " " << c.added;
        EXPECT_EQ(std::string(v.begin(), v.end()), c.expected)
            << c.from << " " << c.to << " " << c.added;
    }
}

}  // namespace
