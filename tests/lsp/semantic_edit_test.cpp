// SPDX-License-Identifier: MIT
// The edit between two packed results, against the same edit worked out on
// the plain numbers: the numbers both begin with, then of the rest the
// numbers both end with.  Edge cases by name, then many random pairs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "packed_numbers.h"
#include "lsp/semantic_tokens.h"

namespace lsp = formulalex::lsp;

namespace {

using Numbers = std::vector<std::uint32_t>;
using testing_lsp::Pack;
using testing_lsp::Unpack;

struct Expected {
    std::size_t start, delete_count;
    Numbers data;
};

// The reference: the edit computed number by number.
Expected Reference(const Numbers &before, const Numbers &after) {
    std::size_t prefix = 0;
    const std::size_t shorter = std::min(before.size(), after.size());
    while (prefix < shorter && before[prefix] == after[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < shorter - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    return {prefix, before.size() - prefix - suffix,
            Numbers(after.begin() + static_cast<std::ptrdiff_t>(prefix),
                    after.end() - static_cast<std::ptrdiff_t>(suffix))};
}

// The packed edit agrees with the reference, and its bytes are whole
// numbers of `after`.
void ExpectAgrees(const Numbers &before, const Numbers &after, const std::string &what) {
    const std::string packed_before = Pack(before), packed_after = Pack(after);
    const lsp::SemanticEdit edit = lsp::EditBetween(packed_before, packed_after);
    const Expected expected = Reference(before, after);
    EXPECT_EQ(edit.start, expected.start) << what;
    EXPECT_EQ(edit.delete_count, expected.delete_count) << what;
    ASSERT_LE(edit.from, edit.to) << what;
    ASSERT_LE(edit.to, packed_after.size()) << what;
    EXPECT_EQ(Unpack(packed_after, edit.from, edit.to), expected.data) << what;
    // The bytes before the inserted numbers hold exactly `start` numbers.
    EXPECT_EQ(Unpack(packed_after, 0, edit.from).size(), expected.start) << what;
    EXPECT_EQ(Pack(Unpack(packed_after, edit.from, edit.to)),
              packed_after.substr(edit.from, edit.to - edit.from))
        << what;
}

TEST(SemanticEdit, EdgeCasesAgreeWithTheNumberByNumberEdit) {
    constexpr std::uint32_t kMost = 0xFFFFFFFFu;
    const struct {
        const char *name;
        Numbers before, after;
    } cases[] = {
        {"both empty", {}, {}},
        {"from empty", {}, {1, 2, 3}},
        {"to empty", {1, 2, 3}, {}},
        {"equal", {1, 200, 3, kMost}, {1, 200, 3, kMost}},
        {"all different", {1, 2, 3}, {4, 5, 6, 7}},
        {"inserted at the start", {1, 2, 3}, {9, 1, 2, 3}},
        {"inserted at the end", {1, 2, 3}, {1, 2, 3, 9}},
        {"inserted in the middle", {1, 2, 3, 4}, {1, 2, 9, 3, 4}},
        {"removed at the start", {9, 1, 2}, {1, 2}},
        {"removed at the end", {1, 2, 9}, {1, 2}},
        {"one number changed", {1, 2, 3, 4, 5}, {1, 2, 30, 4, 5}},
        {"large numbers", {kMost, 16384, 128, kMost}, {kMost, 16385, 128, kMost}},
        {"repeats: the end not taken twice", {1, 1, 1}, {1, 1}},
        {"repeats growing", {1, 1}, {1, 1, 1}},
        {"a pattern twice", {1, 2, 1, 2}, {1, 2}},
        // 300 is AC 02 and 428 is AC 03: the first bytes agree, the numbers do not.
        {"first byte of a number agrees", {7, 300, 5}, {7, 428, 5}},
        // 300 is AC 02 and 2 is 02: the last bytes agree, the numbers do not.
        {"last byte of a number agrees", {7, 2}, {7, 300}},
        {"last byte agrees the other way", {7, 300}, {7, 2}},
        // 5, 7 is 05 07 and 901 is 85 07.
        {"a number's end is a byte of a longer one", {5, 7}, {901}},
        {"a longer one's end is a number", {901}, {5, 7}},
        {"the common end would reach into the front", {128, 1, 128}, {128, 1, 128, 1, 128}},
        {"a zero byte and a long number", {0, kMost, 0}, {0, 0}},
        {"a long number split in two", {kMost}, {127, 127, 127, 127, 15}},
        {"an end byte inside the front's limit", {3, 0x81, 1}, {3, 1}},
    };
    for (const auto &c : cases) ExpectAgrees(c.before, c.after, c.name);
}

TEST(SemanticEdit, RandomPairsAgreeWithTheNumberByNumberEdit) {
    std::mt19937 rng(5);
    // Few distinct values, so that prefixes, suffixes and shared bytes are
    // common; of one to five bytes packed.
    const std::uint32_t values[] = {0,   1,     2,     5,       7,           127,
                                    128, 129,   255,   256,     300,         428,
                                    901, 16383, 16384, 2097152, 0x0FFFFFFFu, 0xFFFFFFFFu};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(values) - 1);
    const auto random_numbers = [&](std::size_t most) {
        Numbers n(std::uniform_int_distribution<std::size_t>(0, most)(rng));
        for (std::uint32_t &x : n) x = values[pick(rng)];
        return n;
    };
    for (int round = 0; round < 20000; ++round) {
        const Numbers before = random_numbers(24);
        Numbers after = before;
        // A few edits: numbers put in, taken out or changed anywhere, or
        // all of them anew.
        const unsigned edits = std::uniform_int_distribution<unsigned>(0, 3)(rng);
        for (unsigned e = 0; e < edits; ++e) {
            const std::size_t at = std::uniform_int_distribution<std::size_t>(0, after.size())(rng);
            switch (rng() % 4) {
            case 0:
                after.insert(after.begin() + static_cast<std::ptrdiff_t>(at), values[pick(rng)]);
                break;
            case 1:
                if (at < after.size()) after.erase(after.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            case 2:
                if (at < after.size()) after[at] = values[pick(rng)];
                break;
            default: after = random_numbers(24); break;
            }
        }
        ExpectAgrees(before, after, "round " + std::to_string(round));
        if (HasFailure()) return;
    }
}

}  // namespace
