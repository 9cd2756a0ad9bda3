// SPDX-License-Identifier: MIT
// A document for testing lexer objects: the editor's side of the IDocument
// interface over a byte string, with a style byte and a fold level per line,
// lines ending as the editor ends them ("\n", "\r\n" or a lone "\r").  It
// records how the lexer styles (how many calls of each kind, where styling
// started) and flags any access outside the document.  LyingDocument gives
// line answers that disagree with the positions, as a faulty host may.
#ifndef FORMULALEX_TESTS_SUPPORT_TEST_DOCUMENT_H
#define FORMULALEX_TESTS_SUPPORT_TEST_DOCUMENT_H

#include <string>
#include <vector>

#include "lexilla/lexilla_interfaces.h"

class TestDocument : public formulalex::lexilla::IDocument {
public:
    using Sci_Position = formulalex::lexilla::Sci_Position;

    explicit TestDocument(std::string text, char initial_style = 0);

    std::string text;
    std::string styles;       // one per byte
    std::vector<int> levels;  // one per line
    std::vector<Sci_Position> line_starts;

    // What the lexer did.
    int set_styles_calls = 0;
    int set_style_for_calls = 0;
    std::vector<Sci_Position> styling_starts;  // every StartStyling position
    int error_status = 0;
    bool out_of_range = false;  // a read or a write outside the document

    int FORMULALEX_LEXER_METHOD Version() const override;
    void FORMULALEX_LEXER_METHOD SetErrorStatus(int status) override { error_status = status; }
    Sci_Position FORMULALEX_LEXER_METHOD Length() const override;
    void FORMULALEX_LEXER_METHOD GetCharRange(char *buffer, Sci_Position position,
                                              Sci_Position lengthRetrieve) const override;
    char FORMULALEX_LEXER_METHOD StyleAt(Sci_Position position) const override;
    Sci_Position FORMULALEX_LEXER_METHOD LineFromPosition(Sci_Position position) const override;
    Sci_Position FORMULALEX_LEXER_METHOD LineStart(Sci_Position line) const override;
    int FORMULALEX_LEXER_METHOD GetLevel(Sci_Position line) const override;
    int FORMULALEX_LEXER_METHOD SetLevel(Sci_Position line, int level) override;
    int FORMULALEX_LEXER_METHOD GetLineState(Sci_Position) const override { return 0; }
    int FORMULALEX_LEXER_METHOD SetLineState(Sci_Position, int) override { return 0; }
    void FORMULALEX_LEXER_METHOD StartStyling(Sci_Position position) override;
    bool FORMULALEX_LEXER_METHOD SetStyleFor(Sci_Position length, char style) override;
    bool FORMULALEX_LEXER_METHOD SetStyles(Sci_Position length, const char *new_styles) override;
    void FORMULALEX_LEXER_METHOD DecorationSetCurrentIndicator(int) override {}
    void FORMULALEX_LEXER_METHOD DecorationFillRange(Sci_Position, int, Sci_Position) override {}
    void FORMULALEX_LEXER_METHOD ChangeLexerState(Sci_Position, Sci_Position) override {}
    int FORMULALEX_LEXER_METHOD CodePage() const override { return 0; }
    bool FORMULALEX_LEXER_METHOD IsDBCSLeadByte(char) const override { return false; }
    const char *FORMULALEX_LEXER_METHOD BufferPointer() override { return text.c_str(); }
    int FORMULALEX_LEXER_METHOD GetLineIndentation(Sci_Position) override { return 0; }
    Sci_Position FORMULALEX_LEXER_METHOD LineEnd(Sci_Position line) const override;
    Sci_Position FORMULALEX_LEXER_METHOD GetRelativePosition(Sci_Position start,
                                                             Sci_Position offset) const override;
    int FORMULALEX_LEXER_METHOD GetCharacterAndWidth(Sci_Position position,
                                                     Sci_Position *width) const override;

private:
    // Copies styles at the styling position and moves it on (both styling calls).
    bool Write(Sci_Position length, const char *new_styles);
    Sci_Position styling_position_ = 0;
};

// A test document whose LineFromPosition or LineStart, or both, answer what
// a lie makes of the argument (a null lie: the true answer).  Text, styles
// and levels are the true document's, and any access outside them is
// flagged as in TestDocument.
class LyingDocument final : public TestDocument {
public:
    using Lie = Sci_Position (*)(const LyingDocument &document, Sci_Position argument);

    LyingDocument(std::string text, Lie line_from_position, Lie line_start, char initial_style = 0);

    Sci_Position FORMULALEX_LEXER_METHOD LineFromPosition(Sci_Position position) const override;
    Sci_Position FORMULALEX_LEXER_METHOD LineStart(Sci_Position line) const override;

    // The true answers, for the lies to start from.
    Sci_Position TrueLineFromPosition(Sci_Position position) const;
    Sci_Position TrueLineStart(Sci_Position line) const;
    Sci_Position Lines() const { return static_cast<Sci_Position>(line_starts.size()); }

private:
    Lie line_from_position_;
    Lie line_start_;
};

#endif
