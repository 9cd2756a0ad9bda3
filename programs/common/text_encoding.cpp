// SPDX-License-Identifier: MIT
// Readable text for the programs' outputs, over the library's encodings.
#include "common/text_encoding.h"

namespace formulalex::common {

namespace {

// Writes each byte as \x and two digits: the high four bits pick the first, the low four the
// second, so 0x1B gives \x1B. The unsigned cast keeps bytes from 0x80 up from becoming negative
// indexes.
void AppendHexEscapes(std::string &out, const char *bytes, std::size_t length) {
    static const char hex[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        out += "\\x";
        out += hex[b >> 4];
        out += hex[b & 15];
    }
}

}  // namespace

// Every answer but FORMULALEX_GBK counts as UTF-8, so kGuess never comes back.
Encoding GuessEncoding(const std::string &bytes) {
    return formulalex_guess_encoding(bytes.data(), bytes.size(), nullptr) == FORMULALEX_GBK
               ? Encoding::kGbk
               : Encoding::kUtf8;
}

const char *EncodingName(Encoding encoding) {
    switch (encoding) {
    case Encoding::kUtf8: return "UTF-8";
    case Encoding::kGbk: return "GBK";
    default: return "guess";
    }
}

std::size_t DecodeChar(const char *bytes, std::size_t length, Encoding encoding, char32_t &cp) {
    // Set beforehand, so that a call that leaves it unwritten still yields U+FFFD.
    unsigned long code_point = kReplacement;
    const std::size_t len =
        formulalex_decode(bytes, length, static_cast<int>(encoding), &code_point);
    cp = static_cast<char32_t>(code_point);
    // At least 1, so that loops stepping by the result, as in WriteJsonText and KeywordsIn, always
    // move on.
    return len != 0 ? len : 1;
}

bool IsDirectionControl(char32_t cp) {
    return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200E ||
           cp == 0x200F || cp == 0x061C;
}

void AppendUtf8(std::string &out, char32_t cp) {
    // Room for the longest UTF-8 form, four bytes.
    char bytes[4];
    out.append(bytes, formulalex_encode(cp, FORMULALEX_UTF8, bytes));
}

namespace {

// Appends the readable form of the bytes from `at` on, a character at a
// time, until `out` holds at least `most` bytes or the bytes end; returns
// where it stopped.
std::size_t AppendReadableUpTo(std::string &out, const char *bytes, std::size_t length,
                               std::size_t at, Encoding encoding, std::size_t most) {
    char piece[16];
    std::size_t written = 0;
    // The limit is tested between characters, so none is split and `out` may end a little past
    // `most`: at 4095 bytes of 4096, one more whole piece is still added.
    while (at < length && out.size() < most) {
        at += formulalex_readable_char(bytes + at, length - at, static_cast<int>(encoding), piece,
                                       &written);
        out.append(piece, written);
    }
    return at;
}

}  // namespace

void AppendReadable(std::string &out, const char *bytes, std::size_t length, Encoding encoding) {
    // The largest size_t is a limit no string reaches, so only the end of the bytes stops the
    // loop.
    AppendReadableUpTo(out, bytes, length, 0, encoding, static_cast<std::size_t>(-1));
}

void WriteReadable(std::FILE *out, const char *bytes, std::size_t length, Encoding encoding) {
    constexpr std::size_t kSlice = 4096;
    std::string slice;
    // `at` carries over from slice to slice, and the slice is emptied only after it has been
    // written.
    for (std::size_t at = 0; at < length; slice.clear()) {
        at = AppendReadableUpTo(slice, bytes, length, at, encoding, kSlice);
        std::fwrite(slice.data(), 1, slice.size(), out);
    }
}

// The library's readable form of each character, but a backslash as
// itself and the controls tab, CR and LF as \xNN too.
std::string DisplayName(const std::string &name) {
    std::string out;
    out.reserve(name.size());
    char piece[16];
    std::size_t written = 0;
    for (std::size_t i = 0, len; i < name.size(); i += len) {
        len = formulalex_readable_char(name.data() + i, name.size() - i, FORMULALEX_UTF8, piece,
                                       &written);
        // A two-byte piece that starts with a backslash is a short escape. A doubled backslash
        // goes back to one; any other is written anew from the name's own bytes, so a tab becomes
        // \x09. Longer escapes and plain characters pass as they are.
        if (written == 2 && piece[0] == '\\' && piece[1] == '\\') out += '\\';
        else if (written == 2 && piece[0] == '\\') AppendHexEscapes(out, name.data() + i, len);
        else out.append(piece, written);
    }
    return out;
}

void AppendJsonString(std::string &out, const std::string &utf8) {
    static const char hex[] = "0123456789abcdef";
    for (const char c : utf8) {
        const unsigned char b = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (b < 0x20) {
                out += "\\u00";
                out += hex[b >> 4];
                out += hex[b & 15];
            } else {
                out += c;
            }
        }
    }
}

bool WriteJsonText(std::FILE *out, const char *bytes, std::size_t length, Encoding encoding) {
    constexpr std::size_t kSlice = 4096;
    std::string slice, character;
    bool undecoded = false;
    for (std::size_t i = 0, len; i < length; i += len) {
        char32_t cp;
        len = DecodeChar(bytes + i, length - i, encoding, cp);
        // A U+FFFD that really stands in the text takes more than one byte, so the length of 1
        // tells a byte that failed to decode from it. Once set, the flag stays set.
        undecoded = undecoded || (cp == kReplacement && len == 1);
        character.clear();
        AppendUtf8(character, cp);
        AppendJsonString(slice, character);
        // Flushed only after a whole character, so a slice may run a few bytes over kSlice.
        if (slice.size() >= kSlice) std::fwrite(slice.data(), 1, slice.size(), out), slice.clear();
    }
    // The rest that never filled a slice; for empty input, no bytes.
    std::fwrite(slice.data(), 1, slice.size(), out);
    return undecoded;
}

bool EncodeChar(char32_t cp, Encoding encoding, std::string &out) {
    char bytes[4];
    // A count of 0 means the encoding lacks the character; the append then leaves `out` unchanged.
    const std::size_t n = formulalex_encode(cp, static_cast<int>(encoding), bytes);
    out.append(bytes, n);
    return n != 0;
}

}  // namespace formulalex::common
