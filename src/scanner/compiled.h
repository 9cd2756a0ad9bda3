// SPDX-License-Identifier: MIT
// The compiled form of the automaton: the fast form's states and
// transitions written out as code by src/rules/compile_automaton.cpp
// (compiled.inc), one label per state.  It serves the batch loop over a text
// held in place (formulalex_next_tokens, and through it the lexer objects
// and the bindings), where it is measured ahead of the table walk; the
// table-driven walk of engine.cpp serves the rest and is the reference this
// form is checked against.
#ifndef FORMULALEX_SCANNER_COMPILED_H
#define FORMULALEX_SCANNER_COMPILED_H

#include <cstdint>

#include "scanner/exit_search.h"
#include "scanner/tables.h"

namespace formulalex::compiled {

using tables::State;

// The code and the start state of each action, as Scan hands them to its caller (0 for
// the actions that are no rule's).
struct RuleOutcomes {
    std::int8_t code[256];
    std::uint8_t start[256];
    constexpr RuleOutcomes() : code(), start() {
        for (int act = 1; act <= tables::kLastRule; ++act) {
            const tables::RuleAction &rule = tables::yy_rule_action[act];
            code[act] = rule.code;
            start[act] = static_cast<std::uint8_t>(
                rule.condition == tables::kKeepCondition ? 0 : YYStartOf(rule.condition));
        }
    }
};
inline constexpr RuleOutcomes kRuleOutcomes;

inline int RuleCode(int act) { return kRuleOutcomes.code[act]; }
inline int RuleStart(int act) { return kRuleOutcomes.start[act]; }

// The visitor of a walk that nobody watches.
struct NoVisit {
    void operator()(State, const char *) const {}
};

#include "scanner/compiled.inc"

}  // namespace formulalex::compiled

#endif
