// The constant DFA tables, shared by every scanner, and the transition step
// that reads them.
#ifndef FORMULALEX_SCANNER_TABLES_H
#define FORMULALEX_SCANNER_TABLES_H

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "token_table.h"
#include "scanner.h"

namespace formulalex::tables {

inline constexpr int kKeepCondition = -1;  // the rule leaves the start condition alone
inline constexpr int kNameLookup = -1;     // the token code comes from the keyword sets

struct RuleAction {
    std::int8_t code;       // token code, or kNameLookup
    std::int8_t condition;  // start condition entered, or kKeepCondition
};

#include "tables.inc"

static_assert(kConditionString == SC_STRING && kConditionComment == SC_COMMENT,
              "start condition numbers of the rule file and the engine differ");
static_assert(kDefaultAction < kEndOfBuffer, "action numbering");

// The arrays above, side by side in one object: the walk then reaches every
// one of them from a single base register, where separate arrays in a
// position-independent library take a register each and leave too few for
// the walk's own state.  Same entries, same compressed form.
struct Tables {
    std::int16_t accept[std::size(yy_accept)];
    std::int16_t base[std::size(yy_base)];
    std::int16_t def[std::size(yy_def)];
    std::int16_t nxt[std::size(yy_nxt)];
    std::int16_t chk[std::size(yy_chk)];
    std::uint8_t ec[std::size(yy_ec)];
    std::uint8_t meta[std::size(yy_meta)];
};

template <typename T, std::size_t N>
constexpr void Copy(T (&to)[N], const T (&from)[N]) {
    for (std::size_t i = 0; i < N; ++i) to[i] = from[i];
}

constexpr Tables Gather() {
    Tables t{};
    Copy(t.accept, yy_accept);
    Copy(t.base, yy_base);
    Copy(t.def, yy_def);
    Copy(t.nxt, yy_nxt);
    Copy(t.chk, yy_chk);
    Copy(t.ec, yy_ec);
    Copy(t.meta, yy_meta);
    return t;
}

inline constexpr Tables kTables = Gather();

// next(s, c): follow default states until the row of s owns the entry for c.
// Entering a template (a state from kFirstTemplate on) turns the class into
// its meta class; templates default straight to the jam state, so this
// happens at most once per step.
//
// States and classes are pointer-sized here: the table entries then load
// straight into index registers, and the chain of loads from one state to
// the next, which bounds the speed of the walk, carries no widening step.
using State = std::ptrdiff_t;
using Class = std::ptrdiff_t;

inline State Next(State s, Class c) {
    const Tables &t = kTables;
    while (t.chk[t.base[s] + c] != s) {
        s = t.def[s];
        if (s >= kFirstTemplate) c = t.meta[c];
    }
    return t.nxt[t.base[s] + c];
}

inline Class ClassOf(char byte) { return kTables.ec[static_cast<unsigned char>(byte)]; }

// The action of state s; 0 when s is not accepting.
inline int AcceptOf(State s) { return kTables.accept[s]; }

}  // namespace formulalex::tables

#endif
