// Tokenizer entry points: a scanner on the heap behind an opaque handle.
//
// No C++ exception may cross into the host, which may be written in C or
// use another runtime: a failed allocation gives a null handle (harmless to
// every entry point) or, in SetLexString, the empty text.
#include <new>

#include "../scanner/scanner.h"

using formulalex::CMyLexer;

namespace {
CMyLexer *Scanner(void *handle) { return static_cast<CMyLexer *>(handle); }
}  // namespace

extern "C" {

FORMULALEX_API void *FORMULALEX_CDECL LexInit(void) { return new (std::nothrow) CMyLexer(); }

FORMULALEX_API void FORMULALEX_CDECL LexUninit(void *handle) {
    // Deleted through the base class: its destructor is virtual.
    delete static_cast<formulalex::CMyLexerBase *>(Scanner(handle));
}

FORMULALEX_API void FORMULALEX_CDECL SetLexString(void *handle, const char *text) {
    if (handle == nullptr) return;
    try {
        Scanner(handle)->SetLexString(text);
    } catch (const std::bad_alloc &) {
        Scanner(handle)->SetLexString(nullptr);
    }
}

FORMULALEX_API int FORMULALEX_CDECL YYLex(void *handle) {
    return handle == nullptr ? TOKEN_END : Scanner(handle)->YYLex();
}

FORMULALEX_API const char *FORMULALEX_CDECL YYText(void *handle) {
    return handle == nullptr ? nullptr : Scanner(handle)->yytext;
}

FORMULALEX_API int FORMULALEX_CDECL YYLeng(void *handle) {
    return handle == nullptr ? 0 : Scanner(handle)->yyleng;
}

}  // extern "C"
