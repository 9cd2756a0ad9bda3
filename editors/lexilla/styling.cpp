// Styling and folding for the FORMULA lexer object.
//
// Restart: the editor may ask for any range.  The range is widened back to
// the start of its line, taking as line start the byte after a line feed (or
// the document's start), and forward to the end of its last line.  After a
// line feed the scanner is in a brace comment exactly when that line feed
// was styled TOKEN_COMMENT (a brace comment's text takes in line feeds; a
// string ends at its line feed, a line comment before it), and otherwise in
// INITIAL, so the style of one byte is the whole state to resume from.
//
// NUL bytes: the scanner's text ends at a NUL, so the range is scanned as
// NUL-free segments; each NUL is styled TOKEN_INVALID and the next segment
// begins in the start condition the previous one ended in.
#include <algorithm>
#include <new>
#include <cstring>
#include <string>
#include <utility>

#include "../../scanner/scanner.h"
#include "formula_lexer.h"

namespace formulalex::lexilla {

namespace {

// The scanner's fatal errors (here only exhausted memory) must not end the
// editor's process: they come back to Lex as this exception, which never
// leaves the library.
struct ScanFailed {};

class EditorScanner final : public CMyLexer {
public:
    [[noreturn]] void FatalError(const char *) override { throw ScanFailed{}; }
};

// Lends the lexer's keyword sets, loaded once by WordListSet, to a scanner
// for the length of one segment.
class KeywordLoan {
public:
    KeywordLoan(CMyLexer &scanner, KeywordSet (&sets)[2]) : scanner_(scanner), sets_(sets) {
        Swap();
    }
    ~KeywordLoan() { Swap(); }
    KeywordLoan(const KeywordLoan &) = delete;
    KeywordLoan &operator=(const KeywordLoan &) = delete;

private:
    void Swap() {
        std::swap(scanner_.keywords[0], sets_[0]);
        std::swap(scanner_.keywords[1], sets_[1]);
    }
    CMyLexer &scanner_;
    KeywordSet (&sets_)[2];
};

// Styles the bytes at `text` up to its NUL into `styles`, starting in start
// condition `condition`, and leaves there the condition in which the text
// ends.  The tokens cover the text exactly, so they fill exactly its styles.
void ScanSegment(const char *text, int &condition, KeywordSet (&keywords)[2], char *styles) {
    EditorScanner scanner;
    KeywordLoan loan(scanner, keywords);
    scanner.SetLexString(text);
    if (condition == SC_COMMENT) scanner.BeginComment();
    if (condition == SC_STRING) scanner.BeginString();
    std::size_t done = 0;
    for (int code; (code = scanner.YYLex()) != TOKEN_END;) {
        std::memset(styles + done, code, static_cast<std::size_t>(scanner.yyleng));
        done += static_cast<std::size_t>(scanner.yyleng);
    }
    condition = (scanner.yy_start - 1) / 2;
}

char CharAt(const IDocument &document, Sci_Position position) {
    char c = 0;
    document.GetCharRange(&c, position, 1);
    return c;
}

// The start of the line holding `position`, lines ending at line feeds.
Sci_Position LineStartAfterLineFeed(const IDocument &document, Sci_Position position) {
    Sci_Position start = document.LineStart(document.LineFromPosition(position));
    while (start > 0 && CharAt(document, start - 1) != '\n')
        start = document.LineStart(document.LineFromPosition(start - 1));
    return start;
}

// The end of the range of `length` bytes from `first` (in the document),
// cut at the document's end; any length, even a huge one, is safe.
Sci_Position RangeEnd(Sci_Position first, Sci_Position length, Sci_Position size) {
    return length <= 0 ? first : first + std::min(length, size - first);
}

// Runs `work`, reporting any failure to the document instead of letting it
// cross into the editor.
template <typename Work>
void Guarded(IDocument &document, Work work) {
    try {
        work();
    } catch (const std::bad_alloc &) {
        document.SetErrorStatus(SC_STATUS_BADALLOC);
    } catch (...) {
        document.SetErrorStatus(SC_STATUS_FAILURE);
    }
}

}  // namespace

void FormulaLexer::Lex(Sci_PositionU startPos, Sci_Position lengthDoc, int, IDocument *pAccess) {
    if (pAccess == nullptr || lengthDoc <= 0) return;
    IDocument &document = *pAccess;
    const Sci_Position size = document.Length();
    if (startPos >= static_cast<Sci_PositionU>(size)) return;
    const Sci_Position first = static_cast<Sci_Position>(startPos);
    const Sci_Position last = RangeEnd(first, lengthDoc, size);
    Guarded(document, [&] {
        const Sci_Position start = LineStartAfterLineFeed(document, first);
        const Sci_Position end =
            std::min(size, document.LineStart(document.LineFromPosition(last - 1) + 1));
        LexRange(start, end, document);  // end is past last - 1, so at least last
    });
}

void FormulaLexer::LexRange(Sci_Position start, Sci_Position end, IDocument &document) {
    const std::size_t length = static_cast<std::size_t>(end - start);
    std::string text(length, '\0');  // its terminating NUL ends the last segment
    document.GetCharRange(&text[0], start, end - start);
    std::string styles(length, static_cast<char>(TOKEN_INVALID));

    int condition =
        start > 0 && document.StyleAt(start - 1) == TOKEN_COMMENT ? SC_COMMENT : INITIAL;
    for (std::size_t pos = 0; pos < length;) {
        const std::size_t segment = std::strlen(text.c_str() + pos);
        // A NUL right after a NUL leaves nothing to scan and the condition as it is.
        if (segment > 0) ScanSegment(text.c_str() + pos, condition, keywords_, &styles[pos]);
        pos += segment + 1;  // over the NUL, which stays TOKEN_INVALID
    }
    document.StartStyling(start);
    document.SetStyles(end - start, styles.data());
}

// Folding: the only fold points are brace comments that span lines.  A line
// that begins inside such a comment is one level in; the line on which the
// comment opens is the fold header.  A line begins inside a brace comment
// when the line end before it was styled TOKEN_COMMENT.
void FormulaLexer::Fold(Sci_PositionU startPos, Sci_Position lengthDoc, int, IDocument *pAccess) {
    if (pAccess == nullptr || !fold_) return;
    IDocument &document = *pAccess;
    const Sci_Position size = document.Length();
    const Sci_Position first = static_cast<Sci_Position>(std::min<Sci_PositionU>(startPos, size));
    const Sci_Position last = RangeEnd(first, lengthDoc, size);
    Guarded(document, [&] { FoldRange(first, last, document); });
}

void FormulaLexer::FoldRange(Sci_Position first, Sci_Position last, IDocument &document) const {
    const Sci_Position size = document.Length();
    const auto begins_inside = [&](Sci_Position line) {
        const Sci_Position start = document.LineStart(line);
        return fold_comment_ && start > 0 && start <= size &&
               document.StyleAt(start - 1) == TOKEN_COMMENT;
    };
    const Sci_Position last_line = document.LineFromPosition(size);
    // From the line before the range: its header flag depends on how the
    // first line of the range begins.
    const Sci_Position from = std::max<Sci_Position>(document.LineFromPosition(first) - 1, 0);
    // To the line of the range's last byte; at the end of the document, to
    // its last line, which may be empty.
    const Sci_Position to =
        last >= size ? last_line : document.LineFromPosition(std::max(first, last - 1));
    bool inside = begins_inside(from);
    for (Sci_Position line = from; line <= to; ++line) {
        const bool next_inside = line < last_line && begins_inside(line + 1);
        int level = SC_FOLDLEVELBASE + (inside ? 1 : 0);
        if (!inside && next_inside) level |= SC_FOLDLEVELHEADERFLAG;
        if (document.GetLevel(line) != level) document.SetLevel(line, level);
        inside = next_inside;
    }
}

}  // namespace formulalex::lexilla
