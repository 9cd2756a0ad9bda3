// SPDX-License-Identifier: MIT
// Decoding UTF-8 and GBK, and the readable form of a text.
#include "common/text_encoding.h"

#include <array>
#include <climits>
#include <memory>

#if defined(_WIN32)
#include <windows.h>
#elif defined(__wasi__)
// WebAssembly: the pairs of the build machine's converter, a table that the
// build generates (bindings/web/wasm/gbk_pairs_generator.c) into its tree.
#include <gbk_pairs.inc>
#else
#include <iconv.h>
#endif

namespace formulalex::common {

namespace {

// Reads one UTF-8 character at bytes[i]; returns its length, or 0 when the
// byte there begins no well-formed character.
std::size_t Utf8Char(const unsigned char *s, std::size_t i, std::size_t n, char32_t &cp) {
    const unsigned char b = s[i];
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    std::size_t len;
    char32_t min;
    // C0 and C1 could begin only overlong forms, and F5 and above would pass U+10FFFF, so they end
    // in the last branch together with the continuation bytes 80-BF.
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
        min = 0x80;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        min = 0x800;
        cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        min = 0x10000;
        cp = b & 0x07;
    } else {
        return 0;
    }
    // Tested before any continuation byte is read, so a character cut off by the end of the buffer
    // gives 0 instead of a read past it.
    if (n - i < len) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E4 B8 AD starts as 0x4, becomes 0x138, then
        // 0x4E2D.
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // The length alone does not prove the character. E0 80 80 gives 0, below its minimum of 0x800;
    // ED A0 80 gives the surrogate D800; F4 90 80 80 gives 0x110000. On failure cp may already
    // hold a partial value, so callers must go by the returned length.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// One two-byte GBK character to its code point, asked of the system's
// converter; false when the pair is not a character of code page 936.
bool ConvertGbkPair(unsigned char lead, unsigned char trail, char32_t &cp) {
#if defined(_WIN32)
    const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    wchar_t wide[2];
    // Exactly one UTF-16 unit is accepted: a count of 2 would mean that the bytes were read as two
    // characters, and 0 that the pair is invalid.
    if (MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, in, 2, wide, 2) != 1) return false;
    cp = wide[0];
    return true;
#elif defined(__wasi__)
    if (trail < 0x40) return false;
    // A row holds the 192 trails from 0x40 up, so D6 D0 is entry 85 * 192 + 144 = 16464. A zero
    // entry marks a pair without a character.
    cp = kGbkPairs[(lead - 0x81u) * 192 + (trail - 0x40u)];
    return cp != 0;
#else
    // Opened once and kept. Its conversion state is shared, which holds here because the only
    // caller is MakeGbkTable, run inside the static initialisation in GbkPair. UTF-32LE names the
    // byte order, so no byte-order mark is put before the result.
    static iconv_t converter = iconv_open("UTF-32LE", "GBK");
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    unsigned char outbuf[8];
    char *inp = in, *outp = reinterpret_cast<char *>(outbuf);
    std::size_t inleft = 2, outleft = sizeof outbuf;
    // Returns the converter to its initial state, so that a pair refused earlier cannot affect
    // this one.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &inp, &inleft, &outp, &outleft) == static_cast<std::size_t>(-1) ||
        inleft != 0 || outleft != 4)
        return false;
    // Put together byte by byte, low byte first, so the result does not depend on the byte order
    // of the host.
    cp = static_cast<char32_t>(outbuf[0]) | static_cast<char32_t>(outbuf[1]) << 8 |
         static_cast<char32_t>(outbuf[2]) << 16 | static_cast<char32_t>(outbuf[3]) << 24;
    return true;
#endif
}

// Every pair with a lead byte 0x81-0xFE, converted once on first use (a
// thread-safe static), so that decoding is a look-up and threads may share
// it; 0 marks a pair that is no character.
using GbkTable = std::array<char32_t, std::size_t{126} * 256>;

// Rows are 256 wide, so any trail byte can index the table without a check. Trails below 0x40 stay
// 0 without asking the converter; thus a stray high byte before a newline or a digit does not
// swallow it.
std::unique_ptr<GbkTable> MakeGbkTable() {
    auto table = std::make_unique<GbkTable>();
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
        for (unsigned trail = 0; trail < 256; ++trail) {
            char32_t cp = 0;
            if (trail < 0x40 || !ConvertGbkPair(static_cast<unsigned char>(lead),
                                                static_cast<unsigned char>(trail), cp))
                cp = 0;
            (*table)[(lead - 0x81) * 256 + trail] = cp;
        }
    return table;
}

// The lead must be 0x81-0xFE, as DecodeChar checks first; another value would index outside the
// table. D6 D0 is entry 85 * 256 + 208 = 21968.
bool GbkPair(unsigned char lead, unsigned char trail, char32_t &cp) {
    static const std::unique_ptr<GbkTable> table = MakeGbkTable();
    cp = (*table)[(lead - 0x81) * 256u + trail];
    return cp != 0;
}

// A control character that a terminal would act on, or that would reorder
// the text around it on screen.
bool IsControl(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || IsDirectionControl(cp);
}

// Each byte becomes four characters, so the two bytes C2 85 give \xC2\x85.
void AppendHexEscapes(std::string &out, const char *bytes, std::size_t length) {
    static const char hex[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        out += "\\x";
        out += hex[b >> 4];
        out += hex[b & 15];
    }
}

// Appends the readable form of one character of `length` bytes.
void AppendReadableChar(std::string &out, const char *bytes, std::size_t length, char32_t cp) {
    // Doubling the backslash keeps a real newline, shown as \n, apart from a backslash followed by
    // the letter n. The switch looks at the decoded character, so a GBK trail byte of 0x5C is not
    // taken for a backslash.
    switch (cp) {
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\\': out += "\\\\"; return;
    default: break;
    }
    // DecodeChar reports a bad byte as U+FFFD of length 1. A genuine U+FFFD in UTF-8 takes three
    // bytes, so the length tells them apart and the genuine one is printed as it is.
    if (IsControl(cp) || (cp == kReplacement && length == 1)) {
        AppendHexEscapes(out, bytes, length);
        return;
    }
    AppendUtf8(out, cp);
}

// One code point to its two GBK bytes; false when GBK has none for it.
bool GbkBytes(char32_t cp, unsigned char out[2]) {
#if defined(_WIN32)
    // wchar_t has 16 bits here, so a larger code point would be cut to a different character by
    // the cast below.
    if (cp > 0xFFFF) return false;
    const wchar_t wide = static_cast<wchar_t>(cp);
    char bytes[4];
    BOOL defaulted = FALSE;
    // Without the no-best-fit flag a similar-looking character could be substituted silently. The
    // defaulted flag reports the default character, and a count other than 2 rules out single-byte
    // results.
    const int n = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes, sizeof bytes,
                                      nullptr, &defaulted);
    if (n != 2 || defaulted) return false;
    out[0] = static_cast<unsigned char>(bytes[0]), out[1] = static_cast<unsigned char>(bytes[1]);
    return true;
#elif defined(__wasi__)
    if (cp == 0 || cp > 0xFFFF) return false;
    // A linear search through the decoding table; when two pairs share a character, the first is
    // taken. Zero is refused above because it would match the entries that mark no character.
    for (std::size_t i = 0; i < sizeof kGbkPairs / sizeof kGbkPairs[0]; ++i)
        if (kGbkPairs[i] == cp) {
            // The inverse of the index in ConvertGbkPair: entry 16464 gives 16464 / 192 = 85, lead
            // D6, and remainder 144, trail D0.
            out[0] = static_cast<unsigned char>(0x81 + i / 192);
            out[1] = static_cast<unsigned char>(0x40 + i % 192);
            return true;
        }
    return false;
#else
    static iconv_t converter = iconv_open("GBK", "UTF-32LE");
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    char in[4] = {static_cast<char>(cp & 0xFF), static_cast<char>(cp >> 8 & 0xFF),
                  static_cast<char>(cp >> 16 & 0xFF), static_cast<char>(cp >> 24)};
    char bytes[8];
    char *inp = in, *outp = bytes;
    std::size_t inleft = 4, outleft = sizeof bytes;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    // The space used up in the buffer is the number of bytes written. Anything but two, such as a
    // single-byte result, is refused because the caller takes a pair.
    if (iconv(converter, &inp, &inleft, &outp, &outleft) == static_cast<std::size_t>(-1) ||
        inleft != 0 || sizeof bytes - outleft != 2)
        return false;
    out[0] = static_cast<unsigned char>(bytes[0]), out[1] = static_cast<unsigned char>(bytes[1]);
    return true;
#endif
}

}  // namespace

// Steps by the length that Utf8Char returns and stops at the first 0. Empty input is valid; a
// character cut off at the end is not.
bool IsValidUtf8(const std::string &bytes) {
    const auto *s = reinterpret_cast<const unsigned char *>(bytes.data());
    char32_t cp;
    for (std::size_t i = 0, len; i < bytes.size(); i += len)
        if ((len = Utf8Char(s, i, bytes.size(), cp)) == 0) return false;
    return true;
}

// The whole text is decided at once: a single malformed byte makes all of it GBK. The result is
// never kGuess.
Encoding GuessEncoding(const std::string &bytes) {
    return IsValidUtf8(bytes) ? Encoding::kUtf8 : Encoding::kGbk;
}

bool IsDirectionControl(char32_t cp) {
    return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200E ||
           cp == 0x200F || cp == 0x061C;
}

const char *EncodingName(Encoding encoding) {
    switch (encoding) {
    case Encoding::kUtf8: return "UTF-8";
    case Encoding::kGbk: return "GBK";
    default: return "guess";
    }
}

// The returned length is at least 1, and the loops in AppendReadable, WriteReadable and
// WriteJsonText depend on that to move forward.
std::size_t DecodeChar(const char *bytes, std::size_t length, Encoding encoding, char32_t &cp) {
    const auto *s = reinterpret_cast<const unsigned char *>(bytes);
    std::size_t len = 0;
    // Both encodings share ASCII, so it needs no look-up. A GBK trail byte below 0x80 is not
    // mistaken for ASCII as long as the caller starts at a character boundary, since it is
    // consumed with its lead.
    if (s[0] < 0x80) {
        cp = s[0];
        len = 1;
    } else if (encoding == Encoding::kUtf8) {
        len = Utf8Char(s, 0, length, cp);
    } else if (length > 1 && s[0] >= 0x81 && s[0] <= 0xFE && GbkPair(s[0], s[1], cp)) {
        len = 2;
    }
    // Only the first byte is consumed, so the next one gets its own chance: in GBK, 81 0A gives
    // U+FFFD and then a newline that survives. This also overwrites a partial value left by
    // Utf8Char.
    if (len == 0) {  // a lone high byte, or a pair that is no character
        cp = kReplacement;
        len = 1;
    }
    return len;
}

// The source bytes go along with the code point because escapes show the bytes as they stood,
// while ordinary characters are encoded anew.
void AppendReadable(std::string &out, const char *bytes, std::size_t length, Encoding encoding) {
    for (std::size_t i = 0, len; i < length; i += len) {
        char32_t cp;
        len = DecodeChar(bytes + i, length - i, encoding, cp);
        AppendReadableChar(out, bytes + i, len, cp);
    }
}

void WriteReadable(std::FILE *out, const char *bytes, std::size_t length, Encoding encoding) {
    constexpr std::size_t kSlice = 4096;
    std::string slice;
    for (std::size_t i = 0, len; i < length; i += len) {
        char32_t cp;
        len = DecodeChar(bytes + i, length - i, encoding, cp);
        AppendReadableChar(slice, bytes + i, len, cp);
        // Tested after a whole character, so no escape or UTF-8 sequence is split in the buffer.
        // The slice can pass 4096 only slightly: one character adds at most 12 bytes, three source
        // bytes as \xNN.
        if (slice.size() >= kSlice) std::fwrite(slice.data(), 1, slice.size(), out), slice.clear();
    }
    std::fwrite(slice.data(), 1, slice.size(), out);
}

namespace {

// Unlike AppendReadableChar, this copies the original bytes and leaves backslashes single; a tab
// becomes \x09, not \t.
std::string DisplayUtf8(const std::string &name) {
    const auto *s = reinterpret_cast<const unsigned char *>(name.data());
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0, len; i < name.size(); i += len) {
        char32_t cp;
        len = Utf8Char(s, i, name.size(), cp);
        if (len == 0) len = 1, cp = kReplacement;
        if (IsControl(cp) || (cp == kReplacement && len == 1))
            AppendHexEscapes(out, name.data() + i, len);
        else out.append(name, i, len);
    }
    return out;
}

#if defined(_WIN32)
// The name in UTF-16 from the system's code page; false when it is no text there.
bool SystemWide(const std::string &name, std::wstring &wide) {
    // An empty name counts as converted, with an empty result, because the system call fails on
    // length 0. The length is passed as an int, so a longer name is refused.
    if (name.empty() || name.size() > INT_MAX) return name.empty();
    const int n = static_cast<int>(name.size());
    // The first call, without a buffer, only measures; the second must then fill exactly that many
    // units.
    const int size = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name.data(), n, nullptr, 0);
    if (size <= 0) return false;
    wide.resize(static_cast<std::size_t>(size));
    return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name.data(), n, &wide[0], size) ==
           size;
}
#endif

}  // namespace

std::string DisplayName(const std::string &name) {
#if defined(_WIN32)
    std::wstring wide;
    // When the code page is already UTF-8, or the name is no text in the system's code page, the
    // UTF-8 path below takes over and escapes what it cannot decode.
    if (GetACP() != CP_UTF8 && SystemWide(name, wide)) {
        std::string out;
        for (const char c : name) {
            const unsigned char b = static_cast<unsigned char>(c);
            if (b < 0x20 || b == 0x7F) AppendHexEscapes(out, &c, 1);
            else out += c;
        }
        return out;
    }
#endif
    return DisplayUtf8(name);
}

std::string DisplayNameUtf8(const std::string &name) {
#if defined(_WIN32)
    std::wstring wide;
    if (GetACP() != CP_UTF8 && SystemWide(name, wide)) {
        std::string utf8;
        for (std::size_t i = 0; i < wide.size(); ++i) {
            char32_t cp = static_cast<char16_t>(wide[i]);
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, and the
            // increment of i skips the second half.
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
                wide[i + 1] <= 0xDFFF)
                cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char16_t>(wide[++i]) - 0xDC00u);
            AppendUtf8(utf8, cp);
        }
        // Controls are escaped only after conversion, when they can be seen as code points. A lone
        // surrogate was written above as three bytes that Utf8Char refuses, so it comes out as
        // \xNN too.
        return DisplayUtf8(utf8);
    }
#endif
    return DisplayUtf8(name);
}

// Works byte by byte, which is sound for UTF-8: bytes of a multi-byte character are all 0x80 or
// above and cannot equal a quote, a backslash or a control.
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
        undecoded = undecoded || (cp == kReplacement && len == 1);
        character.clear();
        // Converted to UTF-8 before escaping, so that a GBK pair whose trail is 0x5C is one
        // character and gains no escape.
        AppendUtf8(character, cp);
        AppendJsonString(slice, character);
        if (slice.size() >= kSlice) std::fwrite(slice.data(), 1, slice.size(), out), slice.clear();
    }
    std::fwrite(slice.data(), 1, slice.size(), out);
    return undecoded;
}

bool DropByteOrderMark(std::string &bytes) {
    // compare stops at the end of a short string, which then simply differs, so no length check is
    // needed.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") != 0) return false;
    bytes.erase(0, 3);
    return true;
}

// Does not check its argument; EncodeChar refuses surrogates and values above U+10FFFF before
// calling it.
void AppendUtf8(std::string &out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+4E2D gives E4, B8 and AD, from its top 4, middle 6 and low 6 bits.
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool EncodeChar(char32_t cp, Encoding encoding, std::string &out) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    // ASCII must be handled here even for GBK, because GbkBytes accepts two-byte results only.
    if (encoding != Encoding::kGbk || cp < 0x80) {
        AppendUtf8(out, cp);
        return true;
    }
    // A local pair, so that out stays untouched when the character has no GBK form.
    unsigned char bytes[2];
    if (!GbkBytes(cp, bytes)) return false;
    out += static_cast<char>(bytes[0]);
    out += static_cast<char>(bytes[1]);
    return true;
}

}  // namespace formulalex::common
