// SPDX-License-Identifier: MIT
// The constant DFA tables, shared by every scanner, and the transition step
// that reads them.
#ifndef FORMULALEX_SCANNER_TABLES_H
#define FORMULALEX_SCANNER_TABLES_H

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "scanner/token_table.h"
#include "scanner/scanner.h"

namespace formulalex::tables {

inline constexpr int kKeepCondition = -1;  // the rule leaves the start condition alone
inline constexpr int kNameLookup = -1;     // the token code comes from the keyword sets

struct RuleAction {
    std::int8_t code;       // token code, or kNameLookup
    std::int8_t condition;  // start condition entered, or kKeepCondition
};

#include "scanner/tables.inc"

static_assert(kConditionString == SC_STRING && kConditionComment == SC_COMMENT,
              "start condition numbers of the rule file and the engine differ");
static_assert(kDefaultAction < kEndOfBuffer, "action numbering");

// The compressed form, the one flex generates and the one the automaton's
// behaviour is stated in: the fast form below is derived from it when
// compiling, and checked against it, state by state and byte by byte.
namespace compressed {

// next(s, c): follow default states until the row of s owns the entry for c.
// Entering a template (a state from kFirstTemplate on) turns the class into
// its meta class; templates default straight to the jam state, so this
// happens at most once per step.
constexpr int Next(int s, int c) {
    while (yy_chk[yy_base[s] + c] != s) {
        s = yy_def[s];
        if (s >= kFirstTemplate) c = yy_meta[c];
    }
    return yy_nxt[yy_base[s] + c];
}

constexpr int ClassOf(unsigned char byte) { return yy_ec[byte]; }
constexpr int AcceptOf(int s) { return yy_accept[s]; }

}  // namespace compressed

// The fast form of the same automaton, derived from the compressed tables
// when compiling: the same states and transitions, laid out for a one-load
// step.
//   - Full transitions over the byte classes: row r of `next` holds the
//     state's action (0 when it is not accepting), then the next state of
//     every class; states are numbered by row offset (r * kFastWidth), so
//     that a step is one load and one add, and the action is the row's first
//     entry.
//   - States renumbered: first the accelerated states, then the other
//     accepting states, then the rest (each group in the order of the
//     compressed tables), so that "accepting?" and "accelerated?" are
//     compares of the offset.
//   - Accelerated states: accepting states that stay where they are on every
//     byte but a few (at most kMaxExits besides NUL, the end marker): a brace
//     comment's body, a string's text, a line comment.  `exits` holds those
//     bytes, so that a walk can skip to the first of them.
namespace derive {

inline constexpr int kStates = static_cast<int>(std::size(yy_accept));
inline constexpr int kClasses = static_cast<int>(std::size(yy_meta));
inline constexpr int kMaxExits = 4;

// The next state of s on class c; state 0 is no state, and the walk never
// steps from the jam state: their rows lead to the jam state.
constexpr int Step(int s, int c) {
    return s == 0 || s == kJamState ? kJamState : compressed::Next(s, c);
}

// The bytes other than NUL on which s leaves itself: their count (one more
// than kMaxExits when there are more) and the first of them.
struct Exits {
    int count = 0;
    char bytes[kMaxExits + 1] = {};
};

constexpr Exits ExitsOf(int s) {
    Exits e;
    for (int byte = 1; byte < 256 && e.count <= kMaxExits; ++byte)
        if (Step(s, yy_ec[byte]) != s) {
            if (e.count < kMaxExits) e.bytes[e.count] = static_cast<char>(byte);
            ++e.count;
        }
    return e;
}

constexpr bool IsAccepting(int s) { return yy_accept[s] != 0 && s != kJamState; }

constexpr bool IsAccelerated(int s) {
    const Exits e = ExitsOf(s);
    return IsAccepting(s) && e.count > 0 && e.count <= kMaxExits && Step(s, yy_ec[0]) != s;
}

constexpr int CountAccelerated() {
    int n = 0;
    for (int s = 0; s < kStates; ++s) n += IsAccelerated(s) ? 1 : 0;
    return n;
}

inline constexpr int kAccelerated = CountAccelerated();

struct FastForm {
    std::int16_t state[kStates] = {};  // the offset of each compressed state
    std::int16_t next[kStates * (kClasses + 1)] = {};
    char exits[kAccelerated][kMaxExits + 1] = {};  // by offset / kFastWidth
    int accelerated_limit = 0, accepting_limit = 0;
};

constexpr FastForm Derive() {
    constexpr int width = kClasses + 1;
    FastForm f;
    int order[kStates] = {};
    int n = 0;
    for (int group = 0; group < 3; ++group)
        for (int s = 0; s < kStates; ++s) {
            const int g = IsAccelerated(s) ? 0 : IsAccepting(s) ? 1 : 2;
            if (g != group) continue;
            f.state[s] = static_cast<std::int16_t>(n * width);
            order[n++] = s;
            if (g == 0) f.accelerated_limit = n * width;
            if (g <= 1) f.accepting_limit = n * width;
        }
    for (int i = 0; i < kStates; ++i) {
        const int s = order[i];
        std::int16_t *row = f.next + static_cast<std::ptrdiff_t>(i) * width;
        row[0] = static_cast<std::int16_t>(yy_accept[s]);
        for (int c = 0; c < kClasses; ++c) row[1 + c] = f.state[Step(s, c)];
        if (i < kAccelerated) {
            const Exits e = ExitsOf(s);
            for (int k = 0; k < e.count; ++k) f.exits[i][k] = e.bytes[k];
        }
    }
    return f;
}

static_assert(kStates <= 400 && kStates * (kClasses + 1) <= 32767,
              "too many states for 16-bit offsets");

inline constexpr FastForm kFastForm = Derive();

}  // namespace derive

inline constexpr int kFastWidth = derive::kClasses + 1;
inline constexpr int kFastAccelLimit = derive::kFastForm.accelerated_limit;
inline constexpr int kFastAcceptLimit = derive::kFastForm.accepting_limit;
inline constexpr int kFastJam = derive::kFastForm.state[kJamState];
inline constexpr const auto &yy_fast_state = derive::kFastForm.state;
inline constexpr const auto &yy_fast_next = derive::kFastForm.next;
inline constexpr const auto &yy_fast_exits = derive::kFastForm.exits;

// The fast form, which the engine walks.  A state is the offset of its row
// in `next` (state number × kFastWidth), so a step is one load and one add,
// and the row's first entry is the state's action;
// the accelerated states come first and then the other accepting states, so
// that both questions are compares.  The arrays sit side by side in one
// object: the walk then reaches every one of them from a single base
// register, where separate arrays in a position-independent library take a
// register each and leave too few for the walk's own state.
struct FastTables {
    std::int16_t next[std::size(yy_fast_next)];
    std::uint8_t ec[std::size(yy_ec)];
};

template <typename T, std::size_t N>
constexpr void Copy(T (&to)[N], const T (&from)[N]) {
    for (std::size_t i = 0; i < N; ++i) to[i] = from[i];
}

constexpr FastTables Gather() {
    FastTables t{};
    Copy(t.next, yy_fast_next);
    Copy(t.ec, yy_ec);
    return t;
}

inline constexpr FastTables kTables = Gather();

// States and classes are pointer-sized here: the table entries then load
// straight into index registers, and the chain of loads from one state to
// the next, which bounds the speed of the walk, carries no widening step.
using State = std::ptrdiff_t;
using Class = std::ptrdiff_t;

inline State Next(State s, Class c) { return kTables.next[s + 1 + c]; }

// The entries for class c, indexed by state: Column(c)[s] == Next(s, c).
// The walk computes it from the byte alone, off the chain of loads from one
// state to the next, so that a step waits for one load and no add.
inline const std::int16_t *Column(Class c) { return kTables.next + 1 + c; }

inline Class ClassOf(char byte) { return kTables.ec[static_cast<unsigned char>(byte)]; }

inline bool IsAccepting(State s) { return s < kFastAcceptLimit; }

// The action of state s; 0 when s is not accepting.
inline int AcceptOf(State s) { return kTables.next[s]; }

// An accelerated state stays where it is on every byte but NUL and these.
inline bool IsAccelerated(State s) { return s < kFastAccelLimit; }
inline const char *ExitsOf(State s) { return yy_fast_exits[s / kFastWidth]; }

// The state a match starts in, for the start state yy_start (2k + 1 for
// start condition k).
inline State StartState(std::int32_t yy_start) { return yy_fast_state[yy_start]; }

}  // namespace formulalex::tables

#endif
