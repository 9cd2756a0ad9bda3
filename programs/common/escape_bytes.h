// SPDX-License-Identifier: MIT
// Byte escaping that keeps any text on one readable line: printable ASCII
// as it is; backslash, tab, CR and LF as \\ \t \r \n; every other byte as
// \xNN.  The result never holds a control or high byte.  Header-only, so
// the tests (native and cross-built) share it without linking the tool.
#ifndef FORMULALEX_COMMON_ESCAPE_BYTES_H
#define FORMULALEX_COMMON_ESCAPE_BYTES_H

#include <cstddef>
#include <string>

namespace formulalex::common {

inline std::string EscapeBytes(const char *bytes, std::size_t length) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b == '\n') out += "\\n";
        else if (b == '\r') out += "\\r";
        else if (b == '\t') out += "\\t";
        else if (b == '\\') out += "\\\\";
        else if (b >= 0x20 && b < 0x7F) out += static_cast<char>(b);
        else {
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

// The first `most` bytes escaped, and "..." when there were more: for
// failure messages about texts of any length.
inline std::string EscapePrefix(const char *bytes, std::size_t length, std::size_t most = 40) {
    return length <= most ? EscapeBytes(bytes, length) : EscapeBytes(bytes, most) + "...";
}

}  // namespace formulalex::common

#endif
