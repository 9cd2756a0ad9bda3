// SPDX-License-Identifier: MIT
// Byte escaping for the failure messages of the tests, benchmarks and fuzz
// targets: any bytes on one readable line.  Printable ASCII as it is;
// backslash, tab, CR and LF as \\ \t \r \n; every other byte as \xNN.  The
// result never holds a control or high byte.  Header-only, so that every
// program, native or cross-built, shares it without linking anything.
#ifndef FORMULALEX_TESTS_SUPPORT_ESCAPE_H
#define FORMULALEX_TESTS_SUPPORT_ESCAPE_H

#include <cstddef>
#include <string>

namespace escape {

// All of the `length` bytes at `bytes`, on one line.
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

// All of `bytes`, escaped.
inline std::string Text(const std::string &bytes) {
    return EscapeBytes(bytes.data(), bytes.size());
}

}  // namespace escape

#endif
