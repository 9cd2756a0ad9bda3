// SPDX-License-Identifier: MIT
// An re2c scanner of the rules in src/rules/formula.l, written once by hand from
// that file (re2c cannot read flex input): the same rules in the same order,
// so that longest match, then the earlier rule, decides as in flex.  Letters
// are matched in either case ('...' strings are case-insensitive in re2c).
//
// The text is copied once and scanned in place; the NUL after the copy is
// the sentinel that ends it.  No rule's character class holds a NUL, so the
// automaton never reads past it.  The two rules that flex lets match the
// empty text in SC_STRING and SC_COMMENT are written with + here: flex never
// uses their empty match either.
#include <cstring>
#include <string>

#include "formulalex.h"
#include "support/peers/peer.h"

namespace {

class Re2cPeer final : public peers::Peer {
public:
    void Reset(const std::string &text, int start, const peers::Keywords *keywords) override {
        // A fresh copy up to the first NUL (c_str() ends in the sentinel), as
        // the library makes one for every text, rather than the last one's
        // memory reused.
        std::string(text.c_str()).swap(text_);
        cursor_ = text_.c_str();
        token_ = cursor_;
        condition_ = start;
        keywords_ = keywords;
        position_ = 0;
    }
    int Next() override {
        switch (condition_) {
        case 1: return ScanString();
        case 2: return ScanComment();
        default: return ScanInitial();
        }
    }
    const char *Text() const override { return token_; }
    int Length() const override { return static_cast<int>(cursor_ - token_); }
    std::size_t NextTokens(unsigned char *codes, std::size_t *offsets, std::size_t *lengths,
                           std::size_t capacity) override {
        return peers::FillTokens(*this, position_, codes, offsets, lengths, capacity);
    }
    Count CountTokens() override { return peers::CountTokensOf(*this); }

private:
    int Name() const {
        return keywords_ ? keywords_->NameCode(token_, static_cast<std::size_t>(cursor_ - token_))
                         : TOKEN_NAME;
    }
    int ScanInitial();
    int ScanString();
    int ScanComment();

    std::string text_;
    const char *cursor_ = nullptr;
    const char *token_ = nullptr;
    int condition_ = 0;
    const peers::Keywords *keywords_ = nullptr;
    std::size_t position_ = 0;
};

/*!re2c
    re2c:define:YYCTYPE = "unsigned char";
    re2c:define:YYCURSOR = "cur";
    re2c:define:YYMARKER = "mar";
    re2c:yyfill:enable = 0;
    re2c:flags:utf-8 = 0;

    letter = [A-Za-z_];
    digit = [0-9];
    hex = [0-9A-Fa-f];
    high = [\x80-\xFE];
    trail = [\x40-\x7E\x80-\xFE];
    dbc = high trail;
    tbc = high high high;
*/

int Re2cPeer::ScanInitial() {
    const unsigned char *cur = reinterpret_cast<const unsigned char *>(cursor_);
    const unsigned char *mar = cur;
    token_ = cursor_;
#define DONE(code) do { cursor_ = reinterpret_cast<const char *>(cur); return (code); } while (0)
#define BEGIN_DONE(cond, code) do { condition_ = (cond); DONE(code); } while (0)
    /*!re2c
    "\x00"          { cur = reinterpret_cast<const unsigned char *>(token_); DONE(TOKEN_END); }

    'DRAWTEXT'      { DONE(TOKEN_KEYWORD2); }
    'COLORRED'      { DONE(TOKEN_COLOR); }
    'COLORBLUE'     { DONE(TOKEN_COLOR); }
    'COLORGREEN'    { DONE(TOKEN_COLOR); }
    'COLORCYAN'     { DONE(TOKEN_COLOR); }
    'COLORBLACK'    { DONE(TOKEN_COLOR); }
    'COLORMAGENTA'  { DONE(TOKEN_COLOR); }
    'COLORBROWN'    { DONE(TOKEN_COLOR); }
    'COLORLIGRAY'   { DONE(TOKEN_COLOR); }
    'COLORDARKGRAY' { DONE(TOKEN_COLOR); }
    'COLORLIBLUE'   { DONE(TOKEN_COLOR); }
    'COLORLIGREEN'  { DONE(TOKEN_COLOR); }
    'COLORLICYAN'   { DONE(TOKEN_COLOR); }
    'COLORLIRED'    { DONE(TOKEN_COLOR); }
    'COLORLIMAGENTA' { DONE(TOKEN_COLOR); }
    'COLORYELLOW'   { DONE(TOKEN_COLOR); }
    'COLORWHITE'    { DONE(TOKEN_COLOR); }
    'COLORGRAY'     { DONE(TOKEN_COLOR); }
    'STICK'         { DONE(TOKEN_DRAW_STYLE); }
    'VOLSTICK'      { DONE(TOKEN_DRAW_STYLE); }
    'COLORSTICK'    { DONE(TOKEN_DRAW_STYLE); }
    'CIRCLEDOT'     { DONE(TOKEN_DRAW_STYLE); }
    'LINESTICK'     { DONE(TOKEN_DRAW_STYLE); }
    'CROSSDOT'      { DONE(TOKEN_DRAW_STYLE); }
    'POINTDOT'      { DONE(TOKEN_DRAW_STYLE); }
    'NODRAW'        { DONE(TOKEN_DRAW_STYLE); }
    'DOTLINE'       { DONE(TOKEN_DRAW_STYLE); }
    'COLOR3D'       { DONE(TOKEN_DRAW_STYLE); }

    'COLOR' hex{6}  { DONE(TOKEN_RGB_COLOR); }
    'LINETHICK' [1-9] { DONE(TOKEN_LINE_THICK); }

    (letter | dbc) (letter | digit | dbc)*  { cursor_ = reinterpret_cast<const char *>(cur); return Name(); }
    (letter | tbc) (letter | digit | tbc)*  { cursor_ = reinterpret_cast<const char *>(cur); return Name(); }

    '0X' hex+       { DONE(TOKEN_NUMBER); }
    digit{1,20} (letter | dbc) (letter | digit | dbc)*  { DONE(TOKEN_INVALID); }
    digit+          { DONE(TOKEN_NUMBER); }
    digit* "." digit+ { DONE(TOKEN_NUMBER); }
    digit+ "."      { DONE(TOKEN_NUMBER); }

    "'"             { BEGIN_DONE(1, TOKEN_STRING); }
    "\""            { BEGIN_DONE(1, TOKEN_STRING); }
    "{"             { BEGIN_DONE(2, TOKEN_COMMENT); }

    "<="            { DONE(TOKEN_OPERATOR); }
    ">="            { DONE(TOKEN_OPERATOR); }
    "<>"            { DONE(TOKEN_OPERATOR); }
    "&&"            { DONE(TOKEN_OPERATOR); }
    "||"            { DONE(TOKEN_OPERATOR); }
    "=" | "=="      { DONE(TOKEN_OPERATOR); }
    "!="            { DONE(TOKEN_OPERATOR); }
    ":"             { DONE(TOKEN_OPERATOR); }
    ":="            { DONE(TOKEN_OPERATOR); }
    [<>;,().!\-+*/%] { DONE(TOKEN_OPERATOR); }

    [$#] | "##"     { DONE(TOKEN_KEYWORD2); }

    "//" [^\n\x00]* { DONE(TOKEN_COMMENT); }
    [ \t\r]         { DONE(TOKEN_SPACE); }
    "\n"            { DONE(TOKEN_NEWLINE); }
    *               { DONE(TOKEN_INVALID); }
    */
}

int Re2cPeer::ScanString() {
    const unsigned char *cur = reinterpret_cast<const unsigned char *>(cursor_);
    token_ = cursor_;
    /*!re2c
    "\x00"          { cur = reinterpret_cast<const unsigned char *>(token_); DONE(TOKEN_END); }
    [^'"\n\x00]+    { DONE(TOKEN_STRING); }
    "\n"            { BEGIN_DONE(0, TOKEN_STRING_EOL); }
    ['"]            { BEGIN_DONE(0, TOKEN_STRING_END); }
    */
}

int Re2cPeer::ScanComment() {
    const unsigned char *cur = reinterpret_cast<const unsigned char *>(cursor_);
    token_ = cursor_;
    /*!re2c
    "\x00"          { cur = reinterpret_cast<const unsigned char *>(token_); DONE(TOKEN_END); }
    [^}\x00]+       { DONE(TOKEN_COMMENT); }
    "}"             { BEGIN_DONE(0, TOKEN_COMMENT_END); }
    */
#undef BEGIN_DONE
#undef DONE
}

}  // namespace

std::unique_ptr<peers::Peer> peers::MakeRe2c() { return std::make_unique<Re2cPeer>(); }
