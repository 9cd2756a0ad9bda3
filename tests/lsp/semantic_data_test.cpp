// SPDX-License-Identifier: MIT
// The packed form in which the server keeps the semantic tokens it sent:
// every number comes back, small and large, and it takes less room.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "semantic_tokens.h"

namespace {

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
        EXPECT_EQ(lsp::UnpackSemanticData(lsp::PackSemanticData(data)), data) << data.size() << " numbers";
}

TEST(SemanticData, TypicalTokensTakeAboutAByteANumber) {
    // Tokens of formulas: small line and column steps, short lengths, types.
    std::vector<std::uint32_t> data;
    for (int i = 0; i < 1000; ++i) data.insert(data.end(), {static_cast<std::uint32_t>(i % 7 == 0), 3, 2, 5, 0});
    EXPECT_EQ(lsp::PackSemanticData(data).size(), data.size());
}

}  // namespace
