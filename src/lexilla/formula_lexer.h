// SPDX-License-Identifier: MIT
// The FORMULA lexer as a lexer object for Scintilla 5 editors (the protocol
// that editors built on Lexilla load libraries with).
//
// It styles with the same scanner and the same token codes as the old
// external-lexer entry points, but is built for an editor that restarts
// anywhere: every request is widened to whole lines, back to the nearest line
// start whose start state the style of the byte before tells exactly
// (styling.cpp), whatever a host answers about its lines; a NUL
// byte is styled TOKEN_INVALID and scanning goes on after it; the styles are
// sent in one block.  The keyword lists are loaded once, when the editor sets
// them, and match names whatever the case they are written in.
#ifndef FORMULALEX_LEXILLA_FORMULA_LEXER_H
#define FORMULALEX_LEXILLA_FORMULA_LEXER_H

#include <deque>
#include <string>

#include "scanner/text_scanner.h"
#include "lexilla/lexilla_interfaces.h"

namespace formulalex::lexilla {

// The lexer's name as the editor asks for it (any case is accepted).
inline constexpr char kLexerName[] = "FORMULA";

// True when `name` names this lexer: "FORMULA" in any mix of cases.
bool IsFormulaLexerName(const char *name);

// What the lexer's properties set, with their defaults.
struct LexerOptions {
    bool fold = false;
    bool fold_comment = true;
};

// One property of the lexer as the editor sees it (as Lexilla's OptionSet
// declares one): its name, its type, its description and the option it
// sets.  The type follows from the option's: a bool is SC_TYPE_BOOLEAN,
// set by any text whose number is not 0.
struct LexerProperty {
    constexpr LexerProperty(const char *property_name, bool LexerOptions::*option, const char *text)
        : name(property_name), type(SC_TYPE_BOOLEAN), description(text), boolean(option) {}
    const char *name;
    int type;
    const char *description;
    bool LexerOptions::*boolean;
};

// Every property of the lexer, each declared once: PropertyNames,
// PropertyType, DescribeProperty, PropertySet and PropertyGet read them here.
inline constexpr LexerProperty kLexerProperties[] = {
    {"fold", &LexerOptions::fold, "Enables folding (1) or disables it (0, the default)."},
    {"fold.comment", &LexerOptions::fold_comment,
     "With folding on, a brace comment that spans several lines folds (1, the default) or not "
     "(0)."},
};

class FormulaLexer final : public ILexer5 {
public:
    // The factory the library hands out; the editor frees the object with
    // Release.  Null when memory runs out.
    static ILexer5 *Create();

    int FORMULALEX_LEXER_METHOD Version() const override { return lvRelease5; }
    void FORMULALEX_LEXER_METHOD Release() override { delete this; }

    // Properties: those of kLexerProperties set the lexer's options; any
    // other property is stored too, and every one is given back by
    // PropertyGet, whose text stays valid until the same key is set again.
    // PropertyType answers SC_TYPE_BOOLEAN for a name not declared, as
    // Lexilla's OptionSet does.
    const char *FORMULALEX_LEXER_METHOD PropertyNames() override;
    int FORMULALEX_LEXER_METHOD PropertyType(const char *name) override;
    const char *FORMULALEX_LEXER_METHOD DescribeProperty(const char *name) override;
    Sci_Position FORMULALEX_LEXER_METHOD PropertySet(const char *key, const char *val) override;
    const char *FORMULALEX_LEXER_METHOD PropertyGet(const char *key) override;

    // Word lists 0 and 1: names styled TOKEN_KEYWORD1 and TOKEN_KEYWORD2.
    // Words are separated by any blanks; they are upper-cased when loaded,
    // since the scanner upper-cases a name before it looks it up.
    const char *FORMULALEX_LEXER_METHOD DescribeWordListSets() override;
    Sci_Position FORMULALEX_LEXER_METHOD WordListSet(int n, const char *wl) override;

    void FORMULALEX_LEXER_METHOD Lex(Sci_PositionU startPos, Sci_Position lengthDoc, int initStyle,
                                     IDocument *pAccess) override;
    void FORMULALEX_LEXER_METHOD Fold(Sci_PositionU startPos, Sci_Position lengthDoc, int initStyle,
                                      IDocument *pAccess) override;

    void *FORMULALEX_LEXER_METHOD PrivateCall(int, void *) override { return nullptr; }
    int FORMULALEX_LEXER_METHOD LineEndTypesSupported() override {
        return SC_LINE_END_TYPE_DEFAULT;
    }

    // No sub-styles.
    int FORMULALEX_LEXER_METHOD AllocateSubStyles(int, int) override { return -1; }
    int FORMULALEX_LEXER_METHOD SubStylesStart(int) override { return -1; }
    int FORMULALEX_LEXER_METHOD SubStylesLength(int) override { return 0; }
    int FORMULALEX_LEXER_METHOD StyleFromSubStyle(int subStyle) override { return subStyle; }
    int FORMULALEX_LEXER_METHOD PrimaryStyleFromStyle(int style) override { return style; }
    void FORMULALEX_LEXER_METHOD FreeSubStyles() override {}
    void FORMULALEX_LEXER_METHOD SetIdentifiers(int, const char *) override {}
    int FORMULALEX_LEXER_METHOD DistanceToSecondaryStyles() override { return 0; }
    const char *FORMULALEX_LEXER_METHOD GetSubStyleBases() override { return ""; }

    // Style metadata: one style per token code (style_metadata.cpp).
    int FORMULALEX_LEXER_METHOD NamedStyles() override;
    const char *FORMULALEX_LEXER_METHOD NameOfStyle(int style) override;
    const char *FORMULALEX_LEXER_METHOD TagsOfStyle(int style) override;
    const char *FORMULALEX_LEXER_METHOD DescriptionOfStyle(int style) override;

    const char *FORMULALEX_LEXER_METHOD GetName() override { return kLexerName; }
    int FORMULALEX_LEXER_METHOD GetIdentifier() override { return SCLEX_AUTOMATIC; }

private:
    FormulaLexer() = default;
    ~FormulaLexer() = default;

    void LexRange(Sci_Position start, Sci_Position end, int condition, IDocument &document);
    void FoldRange(Sci_Position start, Sci_Position end, IDocument &document) const;

    TextScanner scanner_;  // holds the keyword sets between calls
    struct Property {      // a type of our own keeps its code out of the exports
        std::string key, value;
    };
    Property *FindProperty(const char *key);
    Sci_Position StoreProperty(const std::string &name, const char *val);
    // Few: searched in order.  A deque, since adding at its end moves no
    // element: the text PropertyGet gives stays valid until its key is set.
    std::deque<Property> properties_;
    LexerOptions options_;
};

}  // namespace formulalex::lexilla

#endif
