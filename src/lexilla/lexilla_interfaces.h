// SPDX-License-Identifier: MIT
// The interfaces between a Scintilla 5 editor and a lexer object, declared
// from the editor component's documentation ("Lexer Objects"): the lexer
// implements ILexer5 and reads and styles the document through IDocument.
//
// Both are called across a library boundary through their virtual tables
// alone, so the order of the methods below is the binary interface and must
// not change; neither class has a virtual destructor (the editor destroys a
// lexer by calling Release).  Methods use the stdcall convention on Windows.
#ifndef FORMULALEX_LEXILLA_LEXILLA_INTERFACES_H
#define FORMULALEX_LEXILLA_LEXILLA_INTERFACES_H

#include <cstddef>

#if defined(_WIN32)
#define FORMULALEX_LEXER_METHOD __stdcall
#else
#define FORMULALEX_LEXER_METHOD
#endif

namespace formulalex::lexilla {

// Document positions and line numbers: pointer-sized on every platform.
using Sci_Position = std::ptrdiff_t;
using Sci_PositionU = std::size_t;

// Interface versions answered by ILexer4::Version and IDocument::Version.
inline constexpr int lvRelease4 = 2;
inline constexpr int lvRelease5 = 3;
inline constexpr int dvRelease4 = 3;

// Property types (ILexer4::PropertyType).
inline constexpr int SC_TYPE_BOOLEAN = 0;
inline constexpr int SC_TYPE_INTEGER = 1;
inline constexpr int SC_TYPE_STRING = 2;

// Fold levels (IDocument::SetLevel).
inline constexpr int SC_FOLDLEVELBASE = 0x400;
inline constexpr int SC_FOLDLEVELWHITEFLAG = 0x1000;
inline constexpr int SC_FOLDLEVELHEADERFLAG = 0x2000;
inline constexpr int SC_FOLDLEVELNUMBERMASK = 0x0FFF;

// Error statuses (IDocument::SetErrorStatus).
inline constexpr int SC_STATUS_OK = 0;
inline constexpr int SC_STATUS_FAILURE = 1;
inline constexpr int SC_STATUS_BADALLOC = 2;

// Line ends a lexer understands (ILexer4::LineEndTypesSupported).
inline constexpr int SC_LINE_END_TYPE_DEFAULT = 0;

// The identifier of a lexer that has no number of its own.
inline constexpr int SCLEX_AUTOMATIC = 1000;

class IDocument {
public:
    virtual int FORMULALEX_LEXER_METHOD Version() const = 0;
    virtual void FORMULALEX_LEXER_METHOD SetErrorStatus(int status) = 0;
    virtual Sci_Position FORMULALEX_LEXER_METHOD Length() const = 0;
    virtual void FORMULALEX_LEXER_METHOD GetCharRange(char *buffer, Sci_Position position,
                                                      Sci_Position lengthRetrieve) const = 0;
    virtual char FORMULALEX_LEXER_METHOD StyleAt(Sci_Position position) const = 0;
    virtual Sci_Position FORMULALEX_LEXER_METHOD LineFromPosition(Sci_Position position) const = 0;
    virtual Sci_Position FORMULALEX_LEXER_METHOD LineStart(Sci_Position line) const = 0;
    virtual int FORMULALEX_LEXER_METHOD GetLevel(Sci_Position line) const = 0;
    virtual int FORMULALEX_LEXER_METHOD SetLevel(Sci_Position line, int level) = 0;
    virtual int FORMULALEX_LEXER_METHOD GetLineState(Sci_Position line) const = 0;
    virtual int FORMULALEX_LEXER_METHOD SetLineState(Sci_Position line, int state) = 0;
    virtual void FORMULALEX_LEXER_METHOD StartStyling(Sci_Position position) = 0;
    virtual bool FORMULALEX_LEXER_METHOD SetStyleFor(Sci_Position length, char style) = 0;
    virtual bool FORMULALEX_LEXER_METHOD SetStyles(Sci_Position length, const char *styles) = 0;
    virtual void FORMULALEX_LEXER_METHOD DecorationSetCurrentIndicator(int indicator) = 0;
    virtual void FORMULALEX_LEXER_METHOD DecorationFillRange(Sci_Position position, int value,
                                                             Sci_Position fillLength) = 0;
    virtual void FORMULALEX_LEXER_METHOD ChangeLexerState(Sci_Position start, Sci_Position end) = 0;
    virtual int FORMULALEX_LEXER_METHOD CodePage() const = 0;
    virtual bool FORMULALEX_LEXER_METHOD IsDBCSLeadByte(char ch) const = 0;
    virtual const char *FORMULALEX_LEXER_METHOD BufferPointer() = 0;
    virtual int FORMULALEX_LEXER_METHOD GetLineIndentation(Sci_Position line) = 0;
    virtual Sci_Position FORMULALEX_LEXER_METHOD LineEnd(Sci_Position line) const = 0;
    virtual Sci_Position FORMULALEX_LEXER_METHOD
    GetRelativePosition(Sci_Position positionStart, Sci_Position characterOffset) const = 0;
    virtual int FORMULALEX_LEXER_METHOD GetCharacterAndWidth(Sci_Position position,
                                                             Sci_Position *pWidth) const = 0;
};

class ILexer4 {
public:
    virtual int FORMULALEX_LEXER_METHOD Version() const = 0;
    virtual void FORMULALEX_LEXER_METHOD Release() = 0;
    virtual const char *FORMULALEX_LEXER_METHOD PropertyNames() = 0;
    virtual int FORMULALEX_LEXER_METHOD PropertyType(const char *name) = 0;
    virtual const char *FORMULALEX_LEXER_METHOD DescribeProperty(const char *name) = 0;
    virtual Sci_Position FORMULALEX_LEXER_METHOD PropertySet(const char *key, const char *val) = 0;
    virtual const char *FORMULALEX_LEXER_METHOD DescribeWordListSets() = 0;
    virtual Sci_Position FORMULALEX_LEXER_METHOD WordListSet(int n, const char *wl) = 0;
    virtual void FORMULALEX_LEXER_METHOD Lex(Sci_PositionU startPos, Sci_Position lengthDoc,
                                             int initStyle, IDocument *pAccess) = 0;
    virtual void FORMULALEX_LEXER_METHOD Fold(Sci_PositionU startPos, Sci_Position lengthDoc,
                                              int initStyle, IDocument *pAccess) = 0;
    virtual void *FORMULALEX_LEXER_METHOD PrivateCall(int operation, void *pointer) = 0;
    virtual int FORMULALEX_LEXER_METHOD LineEndTypesSupported() = 0;
    virtual int FORMULALEX_LEXER_METHOD AllocateSubStyles(int styleBase, int numberStyles) = 0;
    virtual int FORMULALEX_LEXER_METHOD SubStylesStart(int styleBase) = 0;
    virtual int FORMULALEX_LEXER_METHOD SubStylesLength(int styleBase) = 0;
    virtual int FORMULALEX_LEXER_METHOD StyleFromSubStyle(int subStyle) = 0;
    virtual int FORMULALEX_LEXER_METHOD PrimaryStyleFromStyle(int style) = 0;
    virtual void FORMULALEX_LEXER_METHOD FreeSubStyles() = 0;
    virtual void FORMULALEX_LEXER_METHOD SetIdentifiers(int style, const char *identifiers) = 0;
    virtual int FORMULALEX_LEXER_METHOD DistanceToSecondaryStyles() = 0;
    virtual const char *FORMULALEX_LEXER_METHOD GetSubStyleBases() = 0;
    virtual int FORMULALEX_LEXER_METHOD NamedStyles() = 0;
    virtual const char *FORMULALEX_LEXER_METHOD NameOfStyle(int style) = 0;
    virtual const char *FORMULALEX_LEXER_METHOD TagsOfStyle(int style) = 0;
    virtual const char *FORMULALEX_LEXER_METHOD DescriptionOfStyle(int style) = 0;
};

class ILexer5 : public ILexer4 {
public:
    virtual const char *FORMULALEX_LEXER_METHOD GetName() = 0;
    virtual int FORMULALEX_LEXER_METHOD GetIdentifier() = 0;
    virtual const char *FORMULALEX_LEXER_METHOD PropertyGet(const char *key) = 0;
};

}  // namespace formulalex::lexilla

#endif
