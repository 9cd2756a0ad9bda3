// Styling and folding for the FORMULA lexer object.
//
// Restart: the editor may ask for any range.  The range is widened forward
// to the end of its last line and back to the nearest line start (lines end
// in CR, LF or CRLF) where the style of the byte before tells the scanner's
// state exactly:
//   - the document's start: INITIAL;
//   - a byte styled TOKEN_STRING: inside a string, whose text takes in CRs
//     (a string's text split at a line start styles the same);
//   - a line feed styled TOKEN_COMMENT: inside a brace comment, the only
//     token whose text takes in line feeds (a string ends at its line feed,
//     a line comment before it);
//   - a CR styled TOKEN_COMMENT may be inside a brace comment or inside a
//     line comment, which runs on to the line feed: the walk goes on back;
//   - any other style: INITIAL.
// The host's line answers are held to its positions (document_lines.h), so
// the walk always moves back and ends.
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
#include "document_lines.h"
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

// Where scanning restarts for a range that begins at `position`, and in
// which start condition (the rule at the top of this file).
struct Restart {
    Sci_Position position;
    int condition;
};

Restart RestartFor(const DocumentLines &lines, const IDocument &document, Sci_Position position) {
    // Each line start is before the one it was found from: the walk ends.
    for (Sci_Position at = lines.StartAtOrBefore(position); at > 0;
         at = lines.StartAtOrBefore(at - 1)) {
        const char style = document.StyleAt(at - 1);
        if (style == TOKEN_STRING) return {at, SC_STRING};
        if (style != TOKEN_COMMENT) return {at, INITIAL};
        if (CharAt(document, at - 1) == '\n') return {at, SC_COMMENT};
    }
    return {0, INITIAL};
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
    const DocumentLines lines(document);
    const Sci_Position size = lines.Size();
    if (startPos >= static_cast<Sci_PositionU>(size)) return;
    const Sci_Position first = static_cast<Sci_Position>(startPos);
    const Sci_Position last = RangeEnd(first, lengthDoc, size);
    Guarded(document, [&] {
        const Restart restart = RestartFor(lines, document, first);
        // 0 <= restart.position <= first < last <= end <= size.
        LexRange(restart.position, lines.StartAfter(last - 1), restart.condition, document);
    });
}

void FormulaLexer::LexRange(Sci_Position start, Sci_Position end, int condition,
                            IDocument &document) {
    const std::size_t length = static_cast<std::size_t>(end - start);
    std::string text(length, '\0');  // its terminating NUL ends the last segment
    document.GetCharRange(&text[0], start, end - start);
    std::string styles(length, static_cast<char>(TOKEN_INVALID));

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
// when the line end before it was styled TOKEN_COMMENT.  The walk over the
// lines goes on only while each line starts after the one before it (as
// DocumentLines::StartAfterLine checks), so it ends whatever the host says.
void FormulaLexer::Fold(Sci_PositionU startPos, Sci_Position lengthDoc, int, IDocument *pAccess) {
    if (pAccess == nullptr || !fold_) return;
    IDocument &document = *pAccess;
    const Sci_Position size = DocumentLines(document).Size();
    const Sci_Position first = static_cast<Sci_Position>(std::min<Sci_PositionU>(startPos, size));
    const Sci_Position last = RangeEnd(first, lengthDoc, size);
    Guarded(document, [&] { FoldRange(first, last, document); });
}

void FormulaLexer::FoldRange(Sci_Position first, Sci_Position last, IDocument &document) const {
    const DocumentLines lines(document);
    const Sci_Position size = lines.Size();
    const auto begins_inside = [&](Sci_Position start) {
        return fold_comment_ && start > 0 && document.StyleAt(start - 1) == TOKEN_COMMENT;
    };
    // From the line before the range: its header flag depends on how the
    // first line of the range begins.
    const Sci_Position from = std::max<Sci_Position>(lines.LineOf(first) - 1, 0);
    // To the line of the range's last byte; at the end of the document, to
    // its last line, which may be empty.
    const Sci_Position to =
        last >= size ? lines.LineOf(size) : lines.LineOf(std::max(first, last - 1));
    std::optional<Sci_Position> start = lines.StartOf(from);
    bool inside = start && begins_inside(*start);
    for (Sci_Position line = from; start && line <= to; ++line) {
        const std::optional<Sci_Position> next = lines.StartAfterLine(line, *start);
        const bool next_inside = next && begins_inside(*next);
        int level = SC_FOLDLEVELBASE + (inside ? 1 : 0);
        if (!inside && next_inside) level |= SC_FOLDLEVELHEADERFLAG;
        if (document.GetLevel(line) != level) document.SetLevel(line, level);
        inside = next_inside;
        start = next;
    }
}

}  // namespace formulalex::lexilla
