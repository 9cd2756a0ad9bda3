// SPDX-License-Identifier: MIT
// The problem finder's entry points: a result behind an opaque handle that
// holds the problems, their messages and the encoding read.  Nothing here
// throws or ends the process; a null result is harmless everywhere.
#include <new>

#include "exports/encoding_code.h"
#include "formulalex.h"
#include "problems/problem_finder.h"

// The list is filled once, by formulalex_check, and the other functions read it through const
// handles. Pointers given out by formulalex_problem_at point into it, so they end with
// formulalex_problems_free.
struct formulalex_problems {
    formulalex::ProblemList list;
};

namespace {

// Each table row shrinks to its name. The position in the array is the row's place in the table,
// not its value column, so rows must stay in order of value, from 0 without gaps, for
// formulalex_problem_kind_name to index by kind.
#define FORMULALEX_PROBLEM_NAME_ROW_(kind, value, name, severity) name,
const char *const kKindNames[] = {FORMULALEX_PROBLEM_TABLE(FORMULALEX_PROBLEM_NAME_ROW_)};
#undef FORMULALEX_PROBLEM_NAME_ROW_
static_assert(sizeof kKindNames / sizeof kKindNames[0] == FORMULALEX_PROBLEM_KIND_COUNT,
              "a name for every kind of problem");

}  // namespace

extern "C" {

FORMULALEX_API formulalex_problems *FORMULALEX_CDECL formulalex_check(const char *text,
                                                                      size_t length, int encoding,
                                                                      int condition) {
    // Null text passes only with length 0, and is then read as "". The range tests rely on the
    // guess code being the lowest encoding and GBK the highest.
    if ((text == nullptr && length != 0) || encoding < FORMULALEX_ENCODING_GUESS ||
        encoding > FORMULALEX_GBK || condition < FORMULALEX_INITIAL ||
        condition > FORMULALEX_IN_COMMENT)
        return nullptr;
    auto *result = new (std::nothrow) formulalex_problems();
    if (result == nullptr) return nullptr;
    // The guess code turns into an empty optional here. A failure kept in the list still gives a
    // non-null result, so callers ask formulalex_problems_error as well.
    formulalex::FindProblems(text != nullptr ? text : "", length,
                             formulalex::exports::EncodingOfCode(encoding),
                             static_cast<formulalex::StartCondition>(condition), result->list);
    return result;
}

FORMULALEX_API size_t FORMULALEX_CDECL formulalex_problem_count(const formulalex_problems *p) {
    return p == nullptr ? 0 : p->list.problems.size();
}

FORMULALEX_API const struct formulalex_problem *FORMULALEX_CDECL
formulalex_problem_at(const formulalex_problems *p, size_t index) {
    // An index equal to the count gives null: with 3 problems, index 2 is the last and 3 yields
    // null.
    return p == nullptr || index >= p->list.problems.size() ? nullptr : &p->list.problems[index];
}

FORMULALEX_API int FORMULALEX_CDECL formulalex_problems_encoding(const formulalex_problems *p) {
    if (p == nullptr) return 0;
    // This names a definite encoding, UTF-8 or GBK, even when the caller asked for a guess.
    return formulalex::exports::CodeOfEncoding(p->list.encoding);
}

FORMULALEX_API const char *FORMULALEX_CDECL
formulalex_problems_error(const formulalex_problems *p) {
    return p == nullptr || !p->list.failure ? nullptr : formulalex::MessageOf(*p->list.failure);
}

FORMULALEX_API void FORMULALEX_CDECL formulalex_problems_free(formulalex_problems *p) { delete p; }

FORMULALEX_API const char *FORMULALEX_CDECL formulalex_problem_kind_name(int kind) {
    return kind >= 0 && kind < FORMULALEX_PROBLEM_KIND_COUNT ? kKindNames[kind] : "?";
}

}  // extern "C"
