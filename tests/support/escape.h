// SPDX-License-Identifier: MIT
// Byte escaping for the failure messages of the tests, benchmarks and fuzz
// targets: any bytes on one readable line (common/escape_bytes.h, which no
// program uses), one implementation for all of them.
#ifndef FORMULALEX_TESTS_SUPPORT_ESCAPE_H
#define FORMULALEX_TESTS_SUPPORT_ESCAPE_H

#include <string>

#include "common/escape_bytes.h"

namespace common = formulalex::common;

namespace escape {

using common::EscapeBytes;   // (bytes, length): all of them, on one line
using common::EscapePrefix;  // (bytes, length[, most]): the first `most`, then "..."

// All of `bytes`, escaped.
inline std::string Text(const std::string &bytes) {
    return EscapeBytes(bytes.data(), bytes.size());
}

}  // namespace escape

#endif
