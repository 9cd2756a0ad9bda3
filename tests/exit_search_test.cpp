// SPDX-License-Identifier: MIT
// The exit search of comment and string bodies against strcspn: every exit
// set the tables use, the exit or the end marker at every distance and from
// every alignment of the start, with bytes that are exits of other sets on
// the way.  And the skip over runs of a name's bytes against a byte by byte
// walk: every run set of the compiled form, and sets at the limits of a
// range's length, ended by every byte outside them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "scanner/compiled.h"
#include "scanner/exit_search.h"
#include "scanner/tables.h"

namespace {

TEST(ExitSearch, FindsWhatStrcspnFinds) {
    using formulalex::tables::yy_fast_exits;
    std::vector<std::string> sets(std::begin(yy_fast_exits), std::end(yy_fast_exits));
    sets.push_back("abcd");  // the most exits a set may have
    for (const std::string &exits : sets) {
        for (std::size_t start = 0; start < 32; ++start) {
            for (std::size_t distance = 0; distance < 70; ++distance) {
                // Filler that holds the other sets' exits but none of these.
                std::string body;
                for (std::size_t i = 0; body.size() < distance; ++i) {
                    const char c = "x}\n'\"ab{"[i % 8];
                    if (exits.find(c) == std::string::npos) body += c;
                }
                for (const char end : {exits[0], exits.back(), '\0'}) {
                    std::vector<char> storage(start + distance + 64, 'y');
                    std::memcpy(storage.data() + start, body.data(), body.size());
                    storage[start + distance] = end;
                    storage[start + distance + 1] = '\0';
                    char *p = storage.data() + start;
                    EXPECT_EQ(formulalex::FindExit(p, exits.c_str()) - p,
                              static_cast<std::ptrdiff_t>(std::strcspn(p, exits.c_str())))
                        << "exits \"" << exits << "\", start " << start << ", distance " << distance
                        << ", end byte " << int{end};
                }
            }
        }
    }
}

bool InSet(const formulalex::RunSet &set, unsigned char byte) {
    for (int i = 0; i < set.size; ++i)
        if (byte >= set.ranges[i].first && byte - set.ranges[i].first < set.ranges[i].count)
            return true;
    return false;
}

TEST(SkipRun, StopsAtTheFirstByteOutsideTheRuns) {
    namespace compiled = formulalex::compiled;
    std::vector<formulalex::RunSet> sets;
    for (const formulalex::RunSet *set : compiled::kRunSets) sets.push_back(*set);
    // Ranges at the limits of their length, and short ones.
    sets.push_back({1, {{0x01, 255}}});             // every byte but NUL
    sets.push_back({1, {{0x80, 127}}});             // 0x80 to 0xFE
    sets.push_back({2, {{0x7F, 1}, {0x01, 128}}});  // 0x01 to 0x80, 0x7F twice
    sets.push_back({3, {{'a', 1}, {'c', 1}, {0xFF, 1}}});
    for (const formulalex::RunSet &set : sets) {
        std::string members, others;
        for (int b = 1; b < 256; ++b)
            (InSet(set, static_cast<unsigned char>(b)) ? members : others) += static_cast<char>(b);
        others += '\0';
        ASSERT_FALSE(members.empty());
        for (std::size_t start = 0; start < 32; ++start) {
            for (std::size_t distance = 0; distance < 70; ++distance) {
                // Every byte that ends a run at a few distances; the end
                // marker and the first and last of them at all.
                const bool all = distance == 0 || distance == 15 || distance == 16 ||
                                 distance == 17 || distance == 33;
                for (std::size_t e = 0; e < others.size(); ++e) {
                    if (!all && e != 0 && e + 2 < others.size()) continue;
                    std::vector<char> storage(start + distance + 64, '\0');
                    for (std::size_t i = 0; i < distance; ++i)
                        storage[start + i] = members[(i * 7) % members.size()];
                    storage[start + distance] = others[e];
                    char *p = storage.data() + start;
                    char *const stop = formulalex::SkipRun(p, set);
                    EXPECT_EQ(stop - p, static_cast<std::ptrdiff_t>(distance))
                        << "set " << &set - sets.data() << ", start " << start << ", distance "
                        << distance << ", end byte " << int{static_cast<unsigned char>(others[e])};
                }
            }
        }
    }
}

}  // namespace
