// SPDX-License-Identifier: MIT
// The library entry points of the protocol that Scintilla 5 editors load
// lexer libraries with (those built on Lexilla): the editor counts and names
// the lexers with GetLexerCount and GetLexerName (editor_api.cpp, shared
// with the old protocol), then asks for a lexer object by name or by index.
#include <cstring>

#include "lexilla/formula_lexer.h"
#include "formulalex.h"

using formulalex::lexilla::FormulaLexer;

namespace {

void *CreateFormulaLexer() { return FormulaLexer::Create(); }

}  // namespace

extern "C" {

FORMULALEX_API formulalex_lexer_factory FORMULALEX_STDCALL GetLexerFactory(unsigned int index) {
    return index == 0 ? &CreateFormulaLexer : nullptr;
}

FORMULALEX_API void *FORMULALEX_STDCALL CreateLexer(const char *name) {
    return formulalex::lexilla::IsFormulaLexerName(name) ? FormulaLexer::Create() : nullptr;
}

FORMULALEX_API const char *FORMULALEX_STDCALL GetNameSpace(void) { return "formulalex"; }

FORMULALEX_API void FORMULALEX_STDCALL SetLibraryProperty(const char *, const char *) {}

FORMULALEX_API const char *FORMULALEX_STDCALL GetLibraryPropertyNames(void) { return ""; }

}  // extern "C"
