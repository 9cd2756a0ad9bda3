// SPDX-License-Identifier: MIT
// The compiled form of the automaton: the fast form's states and
// transitions written out as code by src/rules/compile_automaton.cpp
// (compiled.inc), one label per state.  It serves the scans of a text held in
// place (YYLex, the batch loop, and through them the lexer objects); the
// table-driven walk of engine.cpp serves the rest and is the reference this
// form is checked against.
#ifndef FORMULALEX_SCANNER_COMPILED_H
#define FORMULALEX_SCANNER_COMPILED_H

#include "scanner/exit_search.h"
#include "scanner/tables.h"

namespace formulalex::compiled {

using tables::State;

// Where a match ended and what it found, as the table walk and its back-up
// find it: the text from the match's start to `end` is the token, `act` the
// action of the last accepting state (0 when none was met), and for a rule
// (1 to kLastRule) the code it returns (kNameLookup: the keyword sets
// decide) and the start state it enters (0: the one in force stays).
struct Match {
    char *end;
    int act;
    int code;
    int start;
};

constexpr int CodeOf(int act) {
    return act >= 1 && act <= tables::kLastRule ? tables::yy_rule_action[act].code : 0;
}
constexpr int StartOf(int act) {
    return act >= 1 && act <= tables::kLastRule &&
                   tables::yy_rule_action[act].condition != tables::kKeepCondition
               ? YYStartOf(tables::yy_rule_action[act].condition)
               : 0;
}

// The visitor of a walk that nobody watches.
struct NoVisit {
    void operator()(State, const char *) const {}
};

#include "scanner/compiled.inc"

}  // namespace formulalex::compiled

#endif
