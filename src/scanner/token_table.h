// SPDX-License-Identifier: MIT
// The token vocabulary of the library: the public token table, checked when
// the library is built to hold one row for every code, in code order, so that
// no code can lack its row.
#ifndef FORMULALEX_SCANNER_TOKEN_TABLE_H
#define FORMULALEX_SCANNER_TOKEN_TABLE_H

#include <iterator>

#include "formulalex.h"

namespace formulalex::token_table {

#define FORMULALEX_CODE_OF_ROW_(name, code, ...) code,
inline constexpr int kCodes[] = {FORMULALEX_TOKEN_TABLE(FORMULALEX_CODE_OF_ROW_)};
#undef FORMULALEX_CODE_OF_ROW_

constexpr bool InCodeOrder() {
    for (int i = 0; i < static_cast<int>(std::size(kCodes)); ++i)
        if (kCodes[i] != i) return false;
    return true;
}

static_assert(std::size(kCodes) == FORMULALEX_TOKEN_COUNT, "one row of the token table per code");
static_assert(InCodeOrder(), "the token table's rows are in code order, from 0");
static_assert(FORMULALEX_TOKEN_COUNT <= 32, "every code fits the style mask 31");

}  // namespace formulalex::token_table

#endif
