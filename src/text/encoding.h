// SPDX-License-Identifier: MIT
// The library's rules for reading bytes as text: UTF-8 validation and the
// guess between UTF-8 and GBK (code page 936), decoding a character at a
// time, encoding a code point, and the readable form in which messages and
// listings show any bytes on one line.
#ifndef FORMULALEX_TEXT_ENCODING_H
#define FORMULALEX_TEXT_ENCODING_H

#include <cstddef>
#include <string>

namespace formulalex {

enum class Encoding { kUtf8, kGbk };

inline constexpr char32_t kReplacement = 0xFFFD;

// The offset of the first byte of `bytes` that is not well-formed UTF-8
// (shortest forms only, no surrogates, nothing above U+10FFFF), or
// `length` when there is none.
std::size_t FirstNonUtf8(const char *bytes, std::size_t length);

// Reads one character of `encoding` at the start of the bytes (length > 0):
// its code point, and how many bytes it takes.  A byte that begins no
// character of the encoding is one U+FFFD, so no byte sequence is lost.
std::size_t DecodeChar(const char *bytes, std::size_t length, Encoding encoding, char32_t &cp);

// Writes the bytes of `cp` in `encoding` to `out` and returns how many
// (1 to 4); 0 when the encoding has no such character.
std::size_t EncodeChar(char32_t cp, Encoding encoding, char out[4]);

// True for the direction controls (U+061C, U+200E, U+200F, U+202A-U+202E,
// U+2066-U+2069), which would reorder the text around them on screen.
bool IsDirectionControl(char32_t cp);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string &out, char32_t cp);

// The most bytes that the readable form of one character takes: four
// bytes, each as \xNN.
inline constexpr std::size_t kReadableCharMost = 16;

// The readable form of the character at the start of the bytes (length >
// 0), written to `out`: its UTF-8; backslash, tab, CR and LF as \\ \t \r
// \n; the bytes of control characters (C0, DEL, C1), of direction controls
// and of bytes that begin no character as \xNN.  Returns the bytes read;
// `written` gets the bytes written.
std::size_t ReadableChar(const char *bytes, std::size_t length, Encoding encoding,
                         char out[kReadableCharMost], std::size_t &written);

// The readable form of all the bytes, appended.
void AppendReadable(std::string &out, const char *bytes, std::size_t length, Encoding encoding);

// UTF-8's byte-order mark.
inline constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
inline constexpr std::size_t kByteOrderMarkLength = 3;

// True when the bytes begin with the byte-order mark; `bytes` must be
// readable up to a byte that differs from the mark's, as a NUL after the
// text is.
inline bool StartsWithByteOrderMark(const char *bytes, std::size_t length) {
    return length >= kByteOrderMarkLength && bytes[0] == kByteOrderMark[0] &&
           bytes[1] == kByteOrderMark[1] && bytes[2] == kByteOrderMark[2];
}

}  // namespace formulalex

#endif
