// SPDX-License-Identifier: MIT
// The scanner API: a counted text, keyword lists, start conditions and
// tokens as offsets, behind an opaque handle (a TextScanner).  Nothing here
// throws or ends the process; a null handle is harmless everywhere.
#include <new>

#include "exports/encoding_code.h"
#include "scanner/text_scanner.h"
#include "formulalex.h"

using formulalex::StartCondition;
using formulalex::TextScanner;
using formulalex::TokenSpan;
using formulalex::WordListRule;

// The public start conditions are the engine's, number for number.
static_assert(int{FORMULALEX_INITIAL} == int{formulalex::INITIAL} &&
                  int{FORMULALEX_IN_STRING} == int{formulalex::SC_STRING} &&
                  int{FORMULALEX_IN_COMMENT} == int{formulalex::SC_COMMENT},
              "public and engine start conditions differ");

// The public header states the bound separately from the engine, so changing one without the other
// stops the build here.
static_assert(FORMULALEX_MAX_WORD_LIST == formulalex::kMaxWordList, "one bound on keyword lists");

// C callers see just this struct's name, which keeps the C++ type of the member out of the public
// interface.
struct formulalex_scanner {
    TextScanner scanner;
};

extern "C" {

FORMULALEX_API formulalex_scanner *FORMULALEX_CDECL formulalex_create(void) {
    // When the allocation fails the caller gets null, which the other functions accept:
    // formulalex_set_text then returns -1 and formulalex_next returns TOKEN_END.
    return new (std::nothrow) formulalex_scanner();
}

FORMULALEX_API void FORMULALEX_CDECL formulalex_destroy(formulalex_scanner *s) { delete s; }

FORMULALEX_API int FORMULALEX_CDECL formulalex_set_text(formulalex_scanner *s, const char *text,
                                                        size_t length) {
    // Null text is an error only when a length comes with it; null with length 0 goes on to
    // SetText as an empty text.
    if (s == nullptr || (text == nullptr && length != 0)) return -1;
    return s->scanner.SetText(text, length) ? 0 : -1;
}

FORMULALEX_API int FORMULALEX_CDECL formulalex_set_keywords(formulalex_scanner *s, int set,
                                                            const char *words, int rule) {
    if (s == nullptr) return -1;
    // The rule is translated by name, not cast, so the public numbers need not equal those of
    // WordListRule. An unknown number returns before r is read.
    WordListRule r;
    if (rule == FORMULALEX_WORDS_AS_WRITTEN) r = WordListRule::AS_WRITTEN;
    else if (rule == FORMULALEX_WORDS_UPPER_CASED) r = WordListRule::UPPER_CASED;
    else return -1;
    // REFUSED is the one load result reported as -1; any other counts as success. The set number
    // and the word pointer are passed on as given.
    return s->scanner.SetKeywords(set, words, r) == formulalex::LoadResult::REFUSED ? -1 : 0;
}

FORMULALEX_API int FORMULALEX_CDECL formulalex_begin(formulalex_scanner *s, int condition) {
    // The range test has to come before the cast below, which is right because the public and
    // engine numbers are asserted equal above. It takes FORMULALEX_INITIAL as the lowest condition
    // and FORMULALEX_IN_COMMENT as the highest.
    if (s == nullptr || condition < FORMULALEX_INITIAL || condition > FORMULALEX_IN_COMMENT)
        return -1;
    s->scanner.Begin(static_cast<StartCondition>(condition));
    return 0;
}

FORMULALEX_API int FORMULALEX_CDECL formulalex_current_condition(const formulalex_scanner *s) {
    return s == nullptr ? -1 : static_cast<int>(s->scanner.Condition());
}

FORMULALEX_API int FORMULALEX_CDECL formulalex_locate(formulalex_scanner *s, size_t offset,
                                                      int encoding,
                                                      struct formulalex_place *place) {
    // The guess code names no encoding, so it fails here like an unknown one: a column in
    // characters needs a definite encoding. On failure the place is left untouched.
    const std::optional<formulalex::Encoding> read = formulalex::exports::EncodingOfCode(encoding);
    if (s == nullptr || place == nullptr || !read) return -1;
    const formulalex::LineColumns::Place at = s->scanner.Place(offset, *read);
    place->line = at.line;
    place->char_column = at.char_column;
    place->byte_column = at.byte_column;
    return 0;
}

FORMULALEX_API void FORMULALEX_CDECL formulalex_reset(formulalex_scanner *s) {
    if (s != nullptr) s->scanner.Reset();
}

FORMULALEX_API int FORMULALEX_CDECL formulalex_next(formulalex_scanner *s, size_t *offset,
                                                    size_t *length) {
    // A null handle reads as a text already at its end, so a loop that runs until TOKEN_END stops
    // at once. Offset and length are then 0, and either pointer may be null if the caller does not
    // want that value.
    const TokenSpan token = s == nullptr ? TokenSpan{TOKEN_END, 0, 0} : s->scanner.Next();
    if (offset != nullptr) *offset = token.offset;
    if (length != nullptr) *length = token.length;
    return token.code;
}

FORMULALEX_API size_t FORMULALEX_CDECL formulalex_next_tokens(formulalex_scanner *s,
                                                              unsigned char *codes, size_t *offsets,
                                                              size_t *lengths, size_t capacity) {
    // The codes array is required, since without it the call returns 0 and takes no token from the
    // scanner.
    if (s == nullptr || codes == nullptr) return 0;
    return s->scanner.NextTokens(codes, offsets, lengths, capacity);
}

FORMULALEX_API const char *FORMULALEX_CDECL formulalex_error(const formulalex_scanner *s) {
    return s == nullptr ? nullptr : s->scanner.Failure();
}

}  // extern "C"
