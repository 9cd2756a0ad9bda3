// SPDX-License-Identifier: MIT
// Reading UTF-8 and GBK, and the readable form of bytes.
#include "text/encoding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#elif defined(__wasi__)
// WebAssembly: the pairs of the build machine's converter, a table that the
// build generates (bindings/web/wasm/gbk_pairs_generator.c) into its tree.
#include <gbk_pairs.inc>
#else
#include <iconv.h>
#endif

namespace formulalex {

namespace {

// Reads one UTF-8 character at s[i]; returns its length, or 0 when the byte
// there begins no well-formed character.
std::size_t Utf8Char(const unsigned char *s, std::size_t i, std::size_t n, char32_t &cp) {
    const unsigned char b = s[i];
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    std::size_t len;
    char32_t min;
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
    if (n - i < len) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// One two-byte GBK character to its code point, asked of the platform's
// converter; false when the pair is not a character of code page 936.
bool ConvertGbkPair(unsigned char lead, unsigned char trail, char32_t &cp) {
#if defined(_WIN32)
    const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    wchar_t wide[2];
    if (MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, in, 2, wide, 2) != 1) return false;
    cp = wide[0];
    return true;
#elif defined(__wasi__)
    if (trail < 0x40) return false;
    cp = kGbkPairs[(lead - 0x81u) * 192 + (trail - 0x40u)];
    return cp != 0;
#else
    // Only the table below asks, once, under the lock of its static.
    static iconv_t converter = iconv_open("UTF-32LE", "GBK");
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    unsigned char outbuf[8];
    char *inp = in, *outp = reinterpret_cast<char *>(outbuf);
    std::size_t inleft = 2, outleft = sizeof outbuf;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &inp, &inleft, &outp, &outleft) == static_cast<std::size_t>(-1) ||
        inleft != 0 || outleft != 4)
        return false;
    cp = static_cast<char32_t>(outbuf[0]) | static_cast<char32_t>(outbuf[1]) << 8 |
         static_cast<char32_t>(outbuf[2]) << 16 | static_cast<char32_t>(outbuf[3]) << 24;
    return true;
#endif
}

// Every pair with a lead byte 0x81-0xFE, converted once on first use, so
// that decoding is a look-up that threads may share; 0 marks a pair that is
// no character.  The reverse, sorted by code point, for encoding.  Made by
// the first thread that needs them (the statics' initialisation is
// thread-safe); null when the memory for them cannot be had, and then GBK
// has no two-byte characters.
constexpr std::size_t kLeads = 126;
struct GbkTables {
    std::array<char32_t, kLeads * 256> decode{};
    std::vector<std::pair<char32_t, std::uint16_t>> encode;  // code point, lead << 8 | trail
};

const GbkTables *Gbk() {
    static const std::unique_ptr<GbkTables> tables = []() -> std::unique_ptr<GbkTables> {
        try {
            auto made = std::make_unique<GbkTables>();
            for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
                for (unsigned trail = 0x40; trail < 256; ++trail) {
                    char32_t cp = 0;
                    if (!ConvertGbkPair(static_cast<unsigned char>(lead),
                                        static_cast<unsigned char>(trail), cp) ||
                        cp == 0)
                        continue;
                    made->decode[(lead - 0x81) * 256 + trail] = cp;
                    made->encode.emplace_back(cp, static_cast<std::uint16_t>(lead << 8 | trail));
                }
            // The first pair of a code point is the one it encodes to.
            std::stable_sort(made->encode.begin(), made->encode.end(),
                             [](const auto &a, const auto &b) { return a.first < b.first; });
            return made;
        } catch (const std::bad_alloc &) {
            return nullptr;
        }
    }();
    return tables.get();
}

bool GbkPair(unsigned char lead, unsigned char trail, char32_t &cp) {
    const GbkTables *tables = Gbk();
    if (tables == nullptr) return false;
    cp = tables->decode[(lead - 0x81) * 256u + trail];
    return cp != 0;
}

// A control character that a terminal would act on, one that would reorder
// the text around it on screen, or the byte-order mark, which shows nothing.
bool IsControl(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || IsDirectionControl(cp) || cp == 0xFEFF;
}

std::size_t HexEscapes(const char *bytes, std::size_t length, char *out) {
    static const char hex[] = "0123456789ABCDEF";
    std::size_t n = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        out[n++] = '\\';
        out[n++] = 'x';
        out[n++] = hex[b >> 4];
        out[n++] = hex[b & 15];
    }
    return n;
}

std::size_t Utf8Bytes(char32_t cp, char *out) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | cp >> 6);
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | cp >> 12);
        out[1] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | cp >> 18);
    out[1] = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

}  // namespace

std::size_t FirstNonUtf8(const char *bytes, std::size_t length) {
    const auto *s = reinterpret_cast<const unsigned char *>(bytes);
    char32_t cp;
    std::size_t i = 0;
    while (i < length) {
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        const std::size_t len = Utf8Char(s, i, length, cp);
        if (len == 0) return i;
        i += len;
    }
    return length;
}

std::size_t DecodeChar(const char *bytes, std::size_t length, Encoding encoding, char32_t &cp) {
    const auto *s = reinterpret_cast<const unsigned char *>(bytes);
    std::size_t len = 0;
    if (s[0] < 0x80) {
        cp = s[0];
        return 1;
    }
    if (encoding == Encoding::kUtf8) len = Utf8Char(s, 0, length, cp);
    else if (length > 1 && s[0] >= 0x81 && s[0] <= 0xFE && GbkPair(s[0], s[1], cp)) len = 2;
    if (len == 0) {  // a lone high byte, or a pair that is no character
        cp = kReplacement;
        len = 1;
    }
    return len;
}

std::size_t EncodeChar(char32_t cp, Encoding encoding, char out[4]) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    if (encoding == Encoding::kUtf8 || cp < 0x80) return Utf8Bytes(cp, out);
    const GbkTables *tables = Gbk();
    if (tables == nullptr) return 0;
    const auto found = std::lower_bound(tables->encode.begin(), tables->encode.end(), cp,
                                        [](const std::pair<char32_t, std::uint16_t> &entry,
                                           char32_t c) { return entry.first < c; });
    if (found == tables->encode.end() || found->first != cp) return 0;
    out[0] = static_cast<char>(found->second >> 8);
    out[1] = static_cast<char>(found->second & 0xFF);
    return 2;
}

bool IsDirectionControl(char32_t cp) {
    return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200E ||
           cp == 0x200F || cp == 0x061C;
}

void AppendUtf8(std::string &out, char32_t cp) {
    char bytes[4];
    out.append(bytes, Utf8Bytes(cp, bytes));
}

std::size_t ReadableChar(const char *bytes, std::size_t length, Encoding encoding,
                         char out[kReadableCharMost], std::size_t &written) {
    char32_t cp;
    const std::size_t len = DecodeChar(bytes, length, encoding, cp);
    const char *escape = nullptr;
    switch (cp) {
    case '\n': escape = "\\n"; break;
    case '\r': escape = "\\r"; break;
    case '\t': escape = "\\t"; break;
    case '\\': escape = "\\\\"; break;
    default: break;
    }
    if (escape != nullptr) {
        out[0] = escape[0], out[1] = escape[1];
        written = 2;
    } else if (IsControl(cp) || (cp == kReplacement && len == 1)) {
        written = HexEscapes(bytes, len, out);
    } else {
        written = Utf8Bytes(cp, out);
    }
    return len;
}

void AppendReadable(std::string &out, const char *bytes, std::size_t length, Encoding encoding) {
    char piece[kReadableCharMost];
    std::size_t written;
    for (std::size_t i = 0; i < length;) {
        i += ReadableChar(bytes + i, length - i, encoding, piece, written);
        out.append(piece, written);
    }
}

}  // namespace formulalex
