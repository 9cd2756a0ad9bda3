// SPDX-License-Identifier: MIT
// Tokenizer entry points: a scanner on the heap behind an opaque handle.
//
// Nothing here may end the host's process or let a C++ exception cross into
// it (the host may be written in C or use another runtime).  The scanner is
// an InPlaceScanner: it scans its copy of the text where it lies, and a
// fatal error ends the scan: YYLex answers TOKEN_END from then on.  A failed allocation gives a
// null handle (harmless to every entry point) or, in SetLexString, that same end of the scan.
#include <new>

#include "scanner/scanner.h"

using formulalex::CMyLexer;
using formulalex::InPlaceScanner;

namespace {
CMyLexer *Scanner(void *handle) { return static_cast<CMyLexer *>(handle); }
}  // namespace

extern "C" {

FORMULALEX_API void *FORMULALEX_CDECL LexInit(void) {
    InPlaceScanner *scanner = new (std::nothrow) InPlaceScanner();
    // A handle's text is a whole text: a byte-order mark begins no name.
    if (scanner != nullptr) scanner->MarkAtStart();
    return scanner;
}

FORMULALEX_API void FORMULALEX_CDECL LexUninit(void *handle) {
    // Deleted through the base class: its destructor is virtual.
    delete static_cast<formulalex::CMyLexerBase *>(Scanner(handle));
}

FORMULALEX_API void FORMULALEX_CDECL SetLexString(void *handle, const char *text) {
    if (handle == nullptr) return;
    try {
        Scanner(handle)->SetLexString(text);
    } catch (...) {  // std::bad_alloc, or a text longer than a string holds
        Scanner(handle)->EndScan(formulalex::ScanFailure::kLexStringMemory);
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
