// Bytes to readable text: the escaped form of the token list (escape_bytes.h),
// UTF-8 validation, and decoding from UTF-8 or GBK (code page 936) to code points,
// a character at a time, and encoding back.
#ifndef FORMULALEX_TOOLS_TEXT_ENCODING_H
#define FORMULALEX_TOOLS_TEXT_ENCODING_H

#include <cstddef>
#include <string>

#include "escape_bytes.h"

namespace tool {

enum class Encoding { kGuess, kUtf8, kGbk };

// True when the bytes are well-formed UTF-8: shortest forms only, no
// surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const std::string &bytes);

// UTF-8 when the bytes are valid UTF-8 (plain ASCII included), else GBK.
Encoding GuessEncoding(const std::string &bytes);

const char *EncodingName(Encoding encoding);

inline constexpr char32_t kReplacement = 0xFFFD;

// Reads one character of `encoding` (kUtf8 or kGbk) at the start of the
// bytes (length > 0): its code point, and how many bytes it takes.  A byte
// that begins no character of the encoding is one U+FFFD, so no byte
// sequence is lost or fails.
std::size_t DecodeChar(const char *bytes, std::size_t length, Encoding encoding, char32_t &code_point);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string &out, char32_t code_point);

// Appends the bytes of one code point in `encoding` (kUtf8 or kGbk), and
// returns true; returns false, appending nothing, when the encoding has no
// such character (GBK holds no character above U+FFFF, and not every one
// below).
bool EncodeChar(char32_t code_point, Encoding encoding, std::string &out);

}  // namespace tool

#endif
