// SPDX-License-Identifier: MIT
// The entry points' encoding codes (FORMULALEX_UTF8, FORMULALEX_GBK) and
// the library's encodings, each way.
#ifndef FORMULALEX_EXPORTS_ENCODING_CODE_H
#define FORMULALEX_EXPORTS_ENCODING_CODE_H

#include <optional>

#include "formulalex.h"
#include "text/encoding.h"

namespace formulalex::exports {

// The encoding a code names; none for any value but the two above
// (FORMULALEX_ENCODING_GUESS among them).
inline std::optional<Encoding> EncodingOfCode(int code) {
    if (code == FORMULALEX_UTF8) return Encoding::kUtf8;
    if (code == FORMULALEX_GBK) return Encoding::kGbk;
    return std::nullopt;
}

inline int CodeOfEncoding(Encoding encoding) {
    return encoding == Encoding::kGbk ? FORMULALEX_GBK : FORMULALEX_UTF8;
}

}  // namespace formulalex::exports

#endif
