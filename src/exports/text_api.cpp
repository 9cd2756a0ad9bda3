// SPDX-License-Identifier: MIT
// The text-encoding entry points: the library's rules for reading bytes as
// UTF-8 or GBK, for the faces that show text.
#include "exports/encoding_code.h"
#include "formulalex.h"
#include "text/encoding.h"

using formulalex::Encoding;
using formulalex::exports::EncodingOfCode;

extern "C" {

// One byte that breaks UTF-8 is enough to answer GBK. With length 10 and the first such byte at 4,
// 4 is stored and GBK returned; an offset equal to length means UTF-8. Null text counts as UTF-8,
// with 0 stored.
FORMULALEX_API int FORMULALEX_CDECL formulalex_guess_encoding(const char *text, size_t length,
                                                              size_t *first_invalid) {
    const size_t at = text == nullptr ? 0 : formulalex::FirstNonUtf8(text, length);
    if (first_invalid != nullptr) *first_invalid = text == nullptr ? 0 : at;
    return formulalex::exports::CodeOfEncoding(text != nullptr && at < length ? Encoding::kGbk
                                                                              : Encoding::kUtf8);
}

FORMULALEX_API size_t FORMULALEX_CDECL formulalex_decode(const char *bytes, size_t length,
                                                         int encoding, unsigned long *code_point) {
    const std::optional<Encoding> e = EncodingOfCode(encoding);
    // On this return code_point is not written, so a caller must see a nonzero result before
    // reading it.
    if (bytes == nullptr || length == 0 || !e) return 0;
    char32_t cp;
    const size_t taken = formulalex::DecodeChar(bytes, length, *e, cp);
    if (code_point != nullptr) *code_point = cp;
    return taken;
}

FORMULALEX_API size_t FORMULALEX_CDECL formulalex_encode(unsigned long code_point, int encoding,
                                                         char out[4]) {
    const std::optional<Encoding> e = EncodingOfCode(encoding);
    // The range is tested before the cast below: where unsigned long has 64 bits, 0x100000041
    // would otherwise narrow to 0x41 and be encoded as a letter.
    if (out == nullptr || !e || code_point > 0x10FFFF) return 0;
    return formulalex::EncodeChar(static_cast<char32_t>(code_point), *e, out);
}

FORMULALEX_API size_t FORMULALEX_CDECL formulalex_readable_char(const char *bytes, size_t length,
                                                                int encoding, char out[16],
                                                                size_t *written) {
    const std::optional<Encoding> e = EncodingOfCode(encoding);
    size_t count = 0;
    size_t taken = 0;
    if (bytes != nullptr && length != 0 && out != nullptr && e)
        taken = formulalex::ReadableChar(bytes, length, *e, out, count);
    // Stored on refusal too, as 0, unlike the code point of formulalex_decode. It counts bytes put
    // in out, while the result counts bytes read.
    if (written != nullptr) *written = count;
    return taken;
}

}  // extern "C"
