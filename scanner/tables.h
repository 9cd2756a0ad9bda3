// The constant DFA tables, shared by every scanner, and the transition step
// that reads them.
#ifndef FORMULALEX_SCANNER_TABLES_H
#define FORMULALEX_SCANNER_TABLES_H

#include <cstdint>

#include "../exports/formulalex.h"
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

// next(s, c): follow default states until the row of s owns the entry for c.
// Entering a template (a state from kFirstTemplate on) turns the class into
// its meta class; templates default straight to the jam state, so this
// happens at most once per step.
inline int Next(int s, unsigned c) {
    while (yy_chk[yy_base[s] + c] != s) {
        s = yy_def[s];
        if (s >= kFirstTemplate) c = yy_meta[c];
    }
    return yy_nxt[yy_base[s] + c];
}

inline unsigned ClassOf(char byte) { return yy_ec[static_cast<unsigned char>(byte)]; }

}  // namespace formulalex::tables

#endif
