// SPDX-License-Identifier: MIT
// Bytes to readable text, for the programs' outputs: the library's reading
// of UTF-8 and GBK (code page 936) a character at a time, its guess between
// them and its readable form of a text, and around them what the outputs
// add: file names as messages show them, JSON strings.
#ifndef FORMULALEX_COMMON_TEXT_ENCODING_H
#define FORMULALEX_COMMON_TEXT_ENCODING_H

#include <cstddef>
#include <cstdio>
#include <string>

#include "formulalex.h"

namespace formulalex::common {

// The library's encodings, FORMULALEX_ENCODING_GUESS, FORMULALEX_UTF8 and
// FORMULALEX_GBK.
enum class Encoding {
    kGuess = FORMULALEX_ENCODING_GUESS,
    kUtf8 = FORMULALEX_UTF8,
    kGbk = FORMULALEX_GBK
};

// UTF-8 when the bytes are well-formed UTF-8 (plain ASCII included), else
// GBK: the library's guess.
Encoding GuessEncoding(const std::string &bytes);

// "UTF-8", "GBK", or "guess".
const char *EncodingName(Encoding encoding);

inline constexpr char32_t kReplacement = 0xFFFD;

// Reads one character of `encoding` (kUtf8 or kGbk) at the start of the
// bytes (length > 0), as the library reads it: its code point, and how
// many bytes it takes (a byte that begins no character is one U+FFFD).
std::size_t DecodeChar(const char *bytes, std::size_t length, Encoding encoding,
                       char32_t &code_point);

// True for the direction controls (U+061C, U+200E, U+200F, U+202A-U+202E,
// U+2066-U+2069), which would reorder the text around them on screen.
bool IsDirectionControl(char32_t code_point);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string &out, char32_t code_point);

// The library's readable form of text in `encoding` (kUtf8 or kGbk), as
// UTF-8 on one line (formulalex_readable_char), appended.
void AppendReadable(std::string &out, const char *bytes, std::size_t length, Encoding encoding);

// The same, written to `out` a slice at a time, so that a token of any
// length needs only a slice's worth of memory.
void WriteReadable(std::FILE *out, const char *bytes, std::size_t length, Encoding encoding);

// A file name or an argument as messages and outputs show it: its bytes
// as they are where they are valid UTF-8 (the programs take their
// arguments in UTF-8 on every system: utf8_system.h), and as \xNN the
// bytes of control characters (C0, DEL, C1, direction controls) and bytes
// that decode to no character.  A backslash is a backslash, as in a
// Windows path.
std::string DisplayName(const std::string &name);

// Appends valid UTF-8 as the content of a JSON string: escaped only where
// JSON requires it (" and \ and the C0 controls).
void AppendJsonString(std::string &out, const std::string &utf8);

// The decoded text of bytes in `encoding` (kUtf8 or kGbk), as the content
// of a JSON string, written to `out` a slice at a time: each character as
// UTF-8, escaped only as JSON requires, and U+FFFD for each byte that
// decodes to no character.  Returns true when there was such a byte.
bool WriteJsonText(std::FILE *out, const char *bytes, std::size_t length, Encoding encoding);

// Appends the bytes of one code point in `encoding` (kUtf8 or kGbk), and
// returns true; returns false, appending nothing, when the encoding has no
// such character (GBK holds no character above U+FFFF, and not every one
// below).
bool EncodeChar(char32_t code_point, Encoding encoding, std::string &out);

}  // namespace formulalex::common

#endif
