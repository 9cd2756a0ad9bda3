// SPDX-License-Identifier: MIT
// The text-encoding entry points: the library's rules for reading bytes as
// UTF-8 or GBK, for the faces that show text.
#include "formulalex.h"
#include "text/encoding.h"

using formulalex::Encoding;

namespace {

// False for any value but UTF-8 and GBK.
bool EncodingOf(int encoding, Encoding &out) {
    if (encoding == FORMULALEX_UTF8) out = Encoding::kUtf8;
    else if (encoding == FORMULALEX_GBK) out = Encoding::kGbk;
    else return false;
    return true;
}

}  // namespace

extern "C" {

FORMULALEX_API int FORMULALEX_CDECL formulalex_guess_encoding(const char *text, size_t length,
                                                              size_t *first_invalid) {
    const size_t at = text == nullptr ? 0 : formulalex::FirstNonUtf8(text, length);
    if (first_invalid != nullptr) *first_invalid = text == nullptr ? 0 : at;
    return text != nullptr && at < length ? FORMULALEX_GBK : FORMULALEX_UTF8;
}

FORMULALEX_API size_t FORMULALEX_CDECL formulalex_decode(const char *bytes, size_t length,
                                                         int encoding, unsigned long *code_point) {
    Encoding e;
    if (bytes == nullptr || length == 0 || !EncodingOf(encoding, e)) return 0;
    char32_t cp;
    const size_t taken = formulalex::DecodeChar(bytes, length, e, cp);
    if (code_point != nullptr) *code_point = cp;
    return taken;
}

FORMULALEX_API size_t FORMULALEX_CDECL formulalex_encode(unsigned long code_point, int encoding,
                                                         char out[4]) {
    Encoding e;
    if (out == nullptr || !EncodingOf(encoding, e) || code_point > 0x10FFFF) return 0;
    return formulalex::EncodeChar(static_cast<char32_t>(code_point), e, out);
}

FORMULALEX_API size_t FORMULALEX_CDECL formulalex_readable_char(const char *bytes, size_t length,
                                                                int encoding, char out[16],
                                                                size_t *written) {
    Encoding e;
    size_t count = 0;
    size_t taken = 0;
    if (bytes != nullptr && length != 0 && out != nullptr && EncodingOf(encoding, e))
        taken = formulalex::ReadableChar(bytes, length, e, out, count);
    if (written != nullptr) *written = count;
    return taken;
}

}  // extern "C"
