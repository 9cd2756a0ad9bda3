// SPDX-License-Identifier: MIT
// The host document's answers about lines, held to its positions.
//
// A faulty host may answer LineFromPosition and LineStart in ways that
// disagree with its positions: a line start past the position asked about,
// a line past the last one, negative or huge numbers, starts out of order.
// Every answer is clamped here into what a document of Length() bytes can
// hold, so that styling and folding walk by positions and end whatever the
// answers, and never read or style outside [0, Length()].
#ifndef FORMULALEX_LEXILLA_DOCUMENT_LINES_H
#define FORMULALEX_LEXILLA_DOCUMENT_LINES_H

#include <algorithm>
#include <optional>

#include "lexilla/lexilla_interfaces.h"

namespace formulalex::lexilla {

inline char CharAt(const IDocument &document, Sci_Position position) {
    char c = 0;
    document.GetCharRange(&c, position, 1);
    return c;
}

class DocumentLines {
public:
    explicit DocumentLines(const IDocument &document)
        : document_(document), size_(std::max<Sci_Position>(document.Length(), 0)) {}

    Sci_Position Size() const { return size_; }

    // The line holding `position`, in [0, Size()]: a document of n bytes has
    // at most n + 1 lines.
    Sci_Position LineOf(Sci_Position position) const {
        return std::clamp<Sci_Position>(document_.LineFromPosition(position), 0, size_);
    }

    // The start of the line holding `position` (in [0, Size()]), in
    // [0, position].
    Sci_Position StartAtOrBefore(Sci_Position position) const {
        return std::clamp<Sci_Position>(document_.LineStart(LineOf(position)), 0, position);
    }

    // The start of the line after the one holding `position` (in
    // [0, Size())), in [position + 1, Size()].
    Sci_Position StartAfter(Sci_Position position) const {
        return std::clamp<Sci_Position>(document_.LineStart(LineOf(position) + 1), position + 1,
                                        size_);
    }

    // The start of `line` (in [0, Size()]) if the answers make it a line:
    // line 0 starts at 0, and any other line after the start of the line
    // before it, right after a line end, and no later than the document's
    // end.  Nothing otherwise: a line past the last, or answers that make
    // no sense.
    std::optional<Sci_Position> StartOf(Sci_Position line) const {
        if (line == 0) return 0;
        const Sci_Position before = document_.LineStart(line - 1);
        return StartAfterLine(line - 1, std::clamp<Sci_Position>(before, 0, size_));
    }

    // The start of the line after `line`, which starts at `start`, on the
    // same terms as StartOf.
    std::optional<Sci_Position> StartAfterLine(Sci_Position line, Sci_Position start) const {
        const Sci_Position next = document_.LineStart(line + 1);
        if (next <= start || next > size_) return std::nullopt;
        const char end = CharAt(document_, next - 1);
        if (end != '\n' && end != '\r') return std::nullopt;
        return next;
    }

private:
    const IDocument &document_;
    Sci_Position size_;
};

}  // namespace formulalex::lexilla

#endif
