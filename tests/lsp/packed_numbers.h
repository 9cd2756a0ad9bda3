// SPDX-License-Identifier: MIT
// Numbers to and from their packed form (varints.h), for the tests that
// read the server's packed tokens as plain numbers.
#ifndef FORMULALEX_TESTS_LSP_PACKED_NUMBERS_H
#define FORMULALEX_TESTS_LSP_PACKED_NUMBERS_H

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "lsp/varints.h"

namespace lsp = formulalex::lsp;

namespace testing_lsp {

inline std::string Pack(const std::vector<std::uint32_t> &numbers) {
    std::string packed;
    for (const std::uint32_t n : numbers) lsp::AppendVarint(n, packed);
    return packed;
}

// The numbers of packed[from, to).
inline std::vector<std::uint32_t> Unpack(const std::string &packed, std::size_t from = 0,
                                         std::size_t to = std::string::npos) {
    std::vector<std::uint32_t> numbers;
    for (std::size_t at = from; at < std::min(to, packed.size());)
        numbers.push_back(lsp::ReadVarint(packed, at));
    return numbers;
}

}  // namespace testing_lsp

#endif
