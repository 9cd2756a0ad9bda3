// SPDX-License-Identifier: MIT
// Editor external-lexer entry points: one lexer, "FORMULA", whose Lex styles
// a range of the editor's document token by token.
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "scanner/scanner.h"
#include "lexilla/formula_lexer.h"
#include "exports/editor_binding.h"
#include "exports/keyword_cache.h"
#include "exports/lex_status.h"

using namespace formulalex;
using formulalex::lexilla::kLexerName;  // one name for both protocols

namespace {

constexpr std::intptr_t kStyleMask = 31;  // every token code fits in five bits

}  // namespace

extern "C" {

FORMULALEX_API int FORMULALEX_STDCALL GetLexerCount(void) { return 1; }

FORMULALEX_API int FORMULALEX_STDCALL GetLexerName(unsigned int, char *name, int bufferLength) {
    // The name is written whole or not at all: never truncated.
    if (name == nullptr || bufferLength < 1) return 1;
    if (bufferLength < static_cast<int>(sizeof kLexerName)) {
        name[0] = '\0';
        return 1;
    }
    std::memcpy(name, kLexerName, sizeof kLexerName);
    return 0;
}

FORMULALEX_API void FORMULALEX_STDCALL GetLexerStatusText(unsigned int, char *text,
                                                          int bufferLength) {
    exports::CopyLexStatus(text, bufferLength);
}

FORMULALEX_API void FORMULALEX_STDCALL Fold(unsigned int, unsigned int, int, int, char *[], void *,
                                            char *) {}

FORMULALEX_API void FORMULALEX_STDCALL Lex(unsigned int, unsigned int startPos, int length,
                                           int initStyle, char *words[], void *window, char *) {
    // A negative length is nothing to do, like 0 (length + 1 could overflow).
    if (length <= 0) return;
    const exports::SendFunction send = exports::FindSendFunction();
    if (send == nullptr) {
        exports::RecordLexStatus(exports::kNoSendFunction);
        return;
    }

    // No failure may reach the editor: out of memory, or a fatal error of the
    // scanner, leaves the rest of the range unstyled and is kept as the
    // status text.
    try {
        // Zeroed, so that an editor that does not fill it gives the empty
        // text; one byte more for the editor's NUL.
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        exports::TextRange range;
        range.first = static_cast<long>(startPos);
        range.last = static_cast<long>(startPos) + length;
        range.text = &text[0];
        send(window, exports::SCI_GETTEXTRANGE, 0, reinterpret_cast<std::intptr_t>(&range));
        // The editor may have filled every byte: the text ends at `length`
        // whatever it wrote.
        text[static_cast<std::size_t>(length)] = '\0';

        InPlaceScanner lexer;
        if (startPos == 0) lexer.MarkAtStart();  // the document's byte-order mark
        lexer.TakeLexString(std::move(text));    // the range's only copy
        exports::ShareKeywordSets(lexer, words);
        if (initStyle == TOKEN_COMMENT) lexer.BeginComment();
        if (initStyle == TOKEN_STRING) lexer.BeginString();
        // Each token gets its own start message, so nothing depends on the
        // editor moving its styling position on by itself.
        std::uintptr_t position = startPos;
        for (int code; (code = lexer.YYLex()) != TOKEN_END;) {
            send(window, exports::SCI_STARTSTYLING, position, kStyleMask);
            send(window, exports::SCI_SETSTYLING, static_cast<std::uintptr_t>(lexer.yyleng), code);
            position += static_cast<std::uintptr_t>(lexer.yyleng);
        }
        if (const std::optional<ScanFailure> failure = lexer.FailedBy())
            exports::RecordLexFailure(*failure);
    } catch (...) {  // std::bad_alloc, or a range longer than a string holds
        exports::RecordLexFailure(ScanFailure::kLexMemory);
    }
}

}  // extern "C"
