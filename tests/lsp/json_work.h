// SPDX-License-Identifier: MIT
// Counts the work of the JSON library: every check it makes (JSON_ASSERT,
// which it leaves to its user to define) adds one, and it makes a few for
// each step it takes, over a text or over the members of a value.  Read
// first by every source of the test that counts them (a compiler option),
// so that the library's code is the same, counting, throughout it.
#ifndef FORMULALEX_TESTS_LSP_JSON_WORK_H
#define FORMULALEX_TESTS_LSP_JSON_WORK_H

#include <cstddef>

namespace testing_lsp {
inline std::size_t json_checks = 0;
}

#define JSON_ASSERT(condition) static_cast<void>(++testing_lsp::json_checks)

#endif
