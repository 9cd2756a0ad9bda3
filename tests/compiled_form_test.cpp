// SPDX-License-Identifier: MIT
// The compiled form of the automaton against the fast form's tables, which
// the table-driven engine walks: from every state, on every byte and the
// bytes after it, the same states one after the other, the same last
// accepting state and the same end of the match; and a rule's code and
// start state as the rule's action gives them.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "scanner/compiled.h"
#include "scanner/tables.h"

namespace {

using namespace formulalex::tables;
namespace compiled = formulalex::compiled;

constexpr int kStates = static_cast<int>(std::size(yy_fast_state));

// The walk by the tables: the states entered (a state that stays itself
// counted once) and the match, as the engine's walk and back-up find it.
struct Walked {
    std::vector<State> states;
    const char *end;
    int act;
};

// What a match of rule `act` returns and the start state it enters (0: the
// one in force stays), from the rule's action; 0 and 0 for other actions.
int CodeOf(int act) { return act >= 1 && act <= kLastRule ? yy_rule_action[act].code : 0; }
int StartOf(int act) {
    if (act < 1 || act > kLastRule || yy_rule_action[act].condition == kKeepCondition) return 0;
    return formulalex::YYStartOf(yy_rule_action[act].condition);
}

void Enter(std::vector<State> &states, State s) {
    if (states.empty() || states.back() != s) states.push_back(s);
}

Walked ByTables(State s, const char *cp) {
    Walked w{{}, cp, 0};
    State ls = kFastJam;
    const char *lp = cp;
    for (;;) {
        Enter(w.states, s);
        if (IsAccepting(s)) {
            ls = s;
            lp = cp;
        }
        s = Next(s, ClassOf(*cp));
        ++cp;
        if (s == kFastJam) break;
    }
    w.end = lp;
    w.act = AcceptOf(ls);
    return w;
}

// What the compiled form hands over where a match ends.
struct Match {
    const char *end;
    int act, code, start;
};

Walked ByCompiledForm(State s, char *cp, Match &m) {
    Walked w{{}, nullptr, 0};
    m = compiled::Scan(
        s, cp, [&w](State entered, const char *) { Enter(w.states, entered); },
        [](const char *end, int act, int code, int start) {
            return Match{end, act, code, start};
        });
    w.end = m.end;
    w.act = m.act;
    return w;
}

// Compares the two walks from s over the `size` bytes at `text` (which end
// in the two end markers); false, with a failure added, when they differ.
bool Agree(State s, char *text, std::size_t size) {
    const Walked want = ByTables(s, text);
    Match m{};
    const Walked got = ByCompiledForm(s, text, m);
    const std::ptrdiff_t want_end = want.end - text, got_end = got.end - text;
    if (got.states == want.states && got_end == want_end && got.act == want.act &&
        m.code == CodeOf(m.act) && m.start == StartOf(m.act))
        return true;
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i)
        bytes += std::to_string(static_cast<unsigned char>(text[i])) + " ";
    ADD_FAILURE() << "from state " << s << " over bytes " << bytes << ": tables end " << want_end
                  << " action " << want.act << " after " << want.states.size()
                  << " states; compiled end " << got_end << " action " << got.act << " code "
                  << m.code << " start " << m.start << " after " << got.states.size() << " states";
    return false;
}

bool Agree(State s, std::string text) {
    text += std::string(2, '\0');  // the end markers
    return Agree(s, text.data(), text.size());
}

TEST(CompiledForm, EveryStateAndByteWalksAsTheTables) {
    // The bytes after the first: none, then words and marks of the language
    // and random bytes, so that the walk goes on through many states.
    const std::vector<std::string> tails = {
        "",         "A",         "0",        "x1_",   "COLORRED", "colorff00aa",  "LINETHICK3",
        "DRAWTEXT", "0x1F",      "12.5e",    "1.2.3", "\xb0\xa1", "\xe4\xb8\xad", "}",
        "'",        "\"",        "\n",       "//",    "{",        ":=",           "##",
        "$a",       "STICKLINE", "\xff\x80", " \t\r"};
    std::mt19937 random(20270103);
    int failures = 0;
    for (int k = 1; k < kStates && failures < 10; ++k) {
        if (k == kJamState) continue;  // no walk steps from it
        const State s = yy_fast_state[k];
        for (int byte = 0; byte < 256 && failures < 10; ++byte) {
            const std::string first(1, static_cast<char>(byte));
            for (const std::string &tail : tails)
                if (!Agree(s, first + tail)) ++failures;
            for (int r = 0; r < 4; ++r) {
                std::string tail;
                const int length = static_cast<int>(random() % 12);
                for (int i = 0; i < length; ++i) {
                    // Bytes of the language more often than others; no NUL
                    // but the markers.
                    static const char kLanguage[] = "AaCcOoLlRrEeDdXx019_.{}'\"\n/ \\$#:=<>";
                    tail += random() % 3 != 0 ? kLanguage[random() % (sizeof kLanguage - 1)]
                                              : static_cast<char>(1 + random() % 255);
                }
                if (!Agree(s, first + tail)) ++failures;
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

// The skips over a run (a name's bytes, a body's) reach as far as the walk
// byte by byte, wherever the run begins and however long it is.
TEST(CompiledForm, LongRunsWalkAsTheTables) {
    const std::vector<std::string> runs = {"A", "name_0", "{ comment ", "'string ", "// line "};
    const std::vector<std::string> ends = {"", "+", "}", "'", "\n", "\xb0\xa1"};
    for (int k = 0; k < 3; ++k) {
        const State s = StartState(formulalex::YYStartOf(k));
        for (const std::string &run : runs)
            for (int repeat = 1; repeat < 48; repeat += 5)
                for (const std::string &end : ends)
                    for (std::size_t lead = 0; lead < 16; ++lead) {
                        // The run begins at every offset of an aligned
                        // block: the bytes lie `lead` bytes into a block
                        // that the allocator aligns.
                        std::string held(lead, ' ');
                        for (int i = 0; i < repeat; ++i) held += run;
                        held += end;
                        held += std::string(2, '\0');
                        ASSERT_TRUE(Agree(s, held.data() + lead, held.size() - lead))
                            << "condition " << k << ", run " << run << " x" << repeat;
                    }
    }
}

}  // namespace
