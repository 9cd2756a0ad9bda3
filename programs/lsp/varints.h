// SPDX-License-Identifier: MIT
// Numbers packed as base-128 varints, the form in which the server holds
// semantic tokens: seven bits a byte, the low bits first, the high bit set
// on every byte of a number but its last.  Each number has one form (no
// byte of zeros after the first), so equal numbers are equal bytes.
#ifndef FORMULALEX_LSP_VARINTS_H
#define FORMULALEX_LSP_VARINTS_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace formulalex::lsp {

inline void AppendVarint(std::uint32_t value, std::string &packed) {
    for (; value >= 0x80; value >>= 7) packed += static_cast<char>(0x80 | (value & 0x7F));
    packed += static_cast<char>(value);
}

// True for the last byte of a number.
inline bool EndsVarint(char byte) { return (static_cast<unsigned char>(byte) & 0x80) == 0; }

// The number that starts at packed[at], which must be whole; `at` moves
// past it.
inline std::uint32_t ReadVarint(const std::string &packed, std::size_t &at) {
    std::uint32_t value = 0;
    for (int shift = 0;; shift += 7) {
        const char byte = packed[at++];
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(byte) & 0x7F) << shift;
        if (EndsVarint(byte)) return value;
    }
}

}  // namespace formulalex::lsp

#endif
