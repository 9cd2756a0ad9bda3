// SPDX-License-Identifier: MIT
// The exit search of comment and string bodies against strcspn: every exit
// set the tables use, the exit or the end marker at every distance and from
// every alignment of the start, with bytes that are exits of other sets on
// the way.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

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

}  // namespace
