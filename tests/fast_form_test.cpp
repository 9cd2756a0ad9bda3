// SPDX-License-Identifier: MIT
// The fast form of the automaton, which the engine walks, against the
// compressed form flex generated: for every state and every byte the same
// next state and the same action, and for every accelerated state exactly
// the exit bytes on which it leaves itself.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "scanner/tables.h"

namespace {

using namespace formulalex::tables;

constexpr int kStates = static_cast<int>(std::size(yy_fast_state));

TEST(FastForm, EveryStateAndByteStepsAsTheCompressedTables) {
    int checked = 0;
    for (int s = 1; s < kStates; ++s) {
        if (s == kJamState) continue;  // the walk never steps from it
        const State fast = yy_fast_state[s];
        ASSERT_EQ(fast % kFastWidth, 0) << "state " << s << " is a row offset";
        EXPECT_EQ(AcceptOf(fast), compressed::AcceptOf(s)) << "state " << s;
        EXPECT_EQ(IsAccepting(fast), compressed::AcceptOf(s) != 0) << "state " << s;
        for (int byte = 0; byte < 256; ++byte) {
            const int c = compressed::ClassOf(static_cast<unsigned char>(byte));
            ASSERT_EQ(ClassOf(static_cast<char>(byte)), c);
            ASSERT_EQ(Next(fast, c), yy_fast_state[compressed::Next(s, c)])
                << "state " << s << ", byte " << byte;
            ++checked;
        }
    }
    EXPECT_EQ(checked, (kStates - 2) * 256);
    EXPECT_EQ(kFastJam, yy_fast_state[kJamState]);
    EXPECT_EQ(AcceptOf(kFastJam), 0);
}

TEST(FastForm, StatesAreDistinctRows) {
    std::set<int> rows;
    for (int s = 0; s < kStates; ++s) rows.insert(yy_fast_state[s]);
    EXPECT_EQ(static_cast<int>(rows.size()), kStates);
    EXPECT_EQ(static_cast<std::size_t>(kStates) * kFastWidth, std::size(yy_fast_next));
}

TEST(FastForm, AcceleratedStatesLeaveOnTheirExitBytesAlone) {
    int accelerated = 0;
    for (int s = 1; s < kStates; ++s) {
        const State fast = yy_fast_state[s];
        if (!IsAccelerated(fast)) continue;
        ++accelerated;
        EXPECT_TRUE(IsAccepting(fast)) << "state " << s;
        std::set<int> leaving, exits;
        for (int byte = 0; byte < 256; ++byte)
            if (Next(fast, ClassOf(static_cast<char>(byte))) != fast) leaving.insert(byte);
        exits.insert(0);  // the end marker always leaves
        for (const char *p = ExitsOf(fast); *p != '\0'; ++p)
            exits.insert(static_cast<unsigned char>(*p));
        EXPECT_EQ(leaving, exits) << "state " << s;
    }
    // A brace comment's body, a string's text and a line comment.
    EXPECT_EQ(accelerated, 3);
}

TEST(FastForm, StatesWithFewExitsAreAllAccelerated) {
    // No accepting state that stays on all but at most four bytes (and
    // NUL) is left out of the accelerated range.
    for (int s = 1; s < kStates; ++s) {
        const State fast = yy_fast_state[s];
        if (s == kJamState || !IsAccepting(fast) || IsAccelerated(fast)) continue;
        int exits = 0;
        for (int byte = 1; byte < 256; ++byte)
            if (Next(fast, ClassOf(static_cast<char>(byte))) != fast) ++exits;
        const bool stays_on_nul = Next(fast, ClassOf('\0')) == fast;
        EXPECT_TRUE(exits == 0 || exits > 4 || stays_on_nul) << "state " << s;
    }
}

// flex starts start condition k in state 2k + 1 of the compressed form: the
// fast state StartState gives for it has that state's action and, on every
// byte, that state's next state.
TEST(FastForm, StartStatesStepAsTheCompressedOnes) {
    for (int condition = 0; condition < 3; ++condition) {
        const int yy_start = 2 * condition + 1;
        const State start = StartState(yy_start);
        EXPECT_EQ(AcceptOf(start), compressed::AcceptOf(yy_start)) << "condition " << condition;
        for (int byte = 0; byte < 256; ++byte) {
            const int c = compressed::ClassOf(static_cast<unsigned char>(byte));
            ASSERT_EQ(Next(start, c), yy_fast_state[compressed::Next(yy_start, c)])
                << "condition " << condition << ", byte " << byte;
        }
    }
}

// A stretch of a text scanned in place ends at a NUL that the next stretch's
// first byte follows: the walk must stop after the NUL whatever that byte is.
// So from every other state the NUL leads to the end-of-buffer state, and
// that state jams on every byte.
TEST(FastForm, EndOfBufferStateJamsOnEveryByte) {
    int ends = 0;
    for (int s = 1; s < kStates; ++s) {
        if (s == kJamState) continue;
        const State fast = yy_fast_state[s];
        if (AcceptOf(fast) != kEndOfBuffer) {
            EXPECT_EQ(AcceptOf(Next(fast, ClassOf('\0'))), kEndOfBuffer) << "state " << s;
            continue;
        }
        ++ends;
        for (int byte = 0; byte < 256; ++byte)
            EXPECT_EQ(Next(fast, ClassOf(static_cast<char>(byte))), kFastJam)
                << "state " << s << ", byte " << byte;
    }
    EXPECT_GT(ends, 0);
}

}  // namespace
