// SPDX-License-Identifier: MIT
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
// NUL bytes: each is styled TOKEN_INVALID, and scanning goes on after it in
// the start condition reached before it (TextScanner).
#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "scanner/text_scanner.h"
#include "lexilla/document_lines.h"
#include "lexilla/formula_lexer.h"

namespace formulalex::lexilla {

namespace {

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
    std::string text;
    text.reserve(length + 1);  // room for the NUL the scanner puts after it
    text.resize(length);
    document.GetCharRange(&text[0], start, end - start);
    std::string styles(length, static_cast<char>(TOKEN_INVALID));

    // The scanner holds the range's only copy, and styles each NUL in it
    // TOKEN_INVALID, going on after it in the condition reached before it.
    scanner_.TakeText(std::move(text));
    // From the document's start the text is whole, so a byte-order mark
    // there is one; a range after it continues the text before.
    if (start != 0) scanner_.Begin(static_cast<StartCondition>(condition));
    std::size_t done = 0;
    for (TokenSpan token; (token = scanner_.Next()).code != TOKEN_END;) {
        std::memset(&styles[token.offset], token.code, token.length);
        done = token.offset + token.length;
    }
    // A failure (memory for the scanner's buffer) styles what was scanned
    // before it and is reported to the document.
    if (const std::optional<ScanFailure> failure = scanner_.FailedBy())
        document.SetErrorStatus(KindOf(*failure) == FailureKind::kOutOfMemory ? SC_STATUS_BADALLOC
                                                                              : SC_STATUS_FAILURE);
    else done = length;
    scanner_.Reset();  // gives the copy back
    document.StartStyling(start);
    document.SetStyles(static_cast<Sci_Position>(done), styles.data());
}

// Folding: the only fold points are brace comments that span lines.  A line
// that begins inside such a comment is one level in; the line on which the
// comment opens is the fold header.  A line begins inside a brace comment
// when the line end before it was styled TOKEN_COMMENT.  The walk over the
// lines goes on only while each line starts after the one before it (as
// DocumentLines::StartAfterLine checks), so it ends whatever the host says.
void FormulaLexer::Fold(Sci_PositionU startPos, Sci_Position lengthDoc, int, IDocument *pAccess) {
    if (pAccess == nullptr || !options_.fold) return;
    IDocument &document = *pAccess;
    const Sci_Position size = DocumentLines(document).Size();
    const Sci_PositionU known = static_cast<Sci_PositionU>(std::max<Sci_Position>(size, 0));
    const Sci_Position first = static_cast<Sci_Position>(std::min(startPos, known));
    const Sci_Position last = RangeEnd(first, lengthDoc, size);
    Guarded(document, [&] { FoldRange(first, last, document); });
}

void FormulaLexer::FoldRange(Sci_Position first, Sci_Position last, IDocument &document) const {
    const DocumentLines lines(document);
    const Sci_Position size = lines.Size();
    const auto begins_inside = [&](Sci_Position start) {
        return options_.fold_comment && start > 0 && document.StyleAt(start - 1) == TOKEN_COMMENT;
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
