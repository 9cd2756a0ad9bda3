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
// behaviour is stated in: kept as the reference that the fast form below is
// checked against, state by state and byte by byte.
namespace compressed {

// next(s, c): follow default states until the row of s owns the entry for c.
// Entering a template (a state from kFirstTemplate on) turns the class into
// its meta class; templates default straight to the jam state, so this
// happens at most once per step.
inline int Next(int s, int c) {
    while (yy_chk[yy_base[s] + c] != s) {
        s = yy_def[s];
        if (s >= kFirstTemplate) c = yy_meta[c];
    }
    return yy_nxt[yy_base[s] + c];
}

inline int ClassOf(unsigned char byte) { return yy_ec[byte]; }
inline int AcceptOf(int s) { return yy_accept[s]; }

}  // namespace compressed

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
