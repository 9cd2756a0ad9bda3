// SPDX-License-Identifier: MIT
// The test document's side of IDocument, with out-of-range accesses flagged.
#include "support/test_document.h"

#include <algorithm>

using namespace formulalex::lexilla;

// `styles` takes its size from the member `text`, not from the moved-from parameter, which works
// because `text` is declared first. Line starts and levels are computed once here, and nothing in
// the class refreshes them if `text` is changed later.
TestDocument::TestDocument(std::string text_in, char initial_style)
    : text(std::move(text_in)), styles(text.size(), initial_style) {
    line_starts.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The '\r' of a "\r\n" pair is passed over so that the pair ends one line, not two:
        // "a\r\nb" gives starts 0 and 3. A line end at the very end of the text opens a last,
        // empty line.
        const bool crlf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        if ((text[i] == '\n' || text[i] == '\r') && !crlf)
            line_starts.push_back(static_cast<Sci_Position>(i + 1));
    }
    levels.assign(line_starts.size(), SC_FOLDLEVELBASE);
}

int TestDocument::Version() const { return dvRelease4; }

TestDocument::Sci_Position TestDocument::Length() const {
    return static_cast<Sci_Position>(text.size());
}

void TestDocument::GetCharRange(char *buffer, Sci_Position position, Sci_Position length) const {
    // The editor gives NULs for positions outside the document.
    for (Sci_Position i = 0; i < length; ++i) {
        const Sci_Position at = position + i;
        const bool inside = at >= 0 && at < Length();
        // The method is const by the interface and the flag is not mutable, hence the cast.
        if (!inside) const_cast<TestDocument *>(this)->out_of_range = true;
        buffer[i] = inside ? text[static_cast<std::size_t>(at)] : '\0';
    }
}

char TestDocument::StyleAt(Sci_Position position) const {
    if (position < 0 || position >= Length()) {
        const_cast<TestDocument *>(this)->out_of_range = true;
        return 0;
    }
    return styles[static_cast<std::size_t>(position)];
}

TestDocument::Sci_Position TestDocument::LineFromPosition(Sci_Position position) const {
    const auto after = std::upper_bound(line_starts.begin(), line_starts.end(), position);
    return std::max<Sci_Position>(0, (after - line_starts.begin()) - 1);
}

TestDocument::Sci_Position TestDocument::LineStart(Sci_Position line) const {
    if (line < 0) return 0;
    // LineEnd relies on this answer for the last line, which has no following start.
    if (line >= static_cast<Sci_Position>(line_starts.size())) return Length();
    return line_starts[static_cast<std::size_t>(line)];
}

// By the true line starts, whatever a subclass answers for LineStart.
TestDocument::Sci_Position TestDocument::LineEnd(Sci_Position line) const {
    Sci_Position end = TestDocument::LineStart(line + 1);
    if (line + 1 < static_cast<Sci_Position>(line_starts.size())) {
        --end;  // the line end's last byte
        if (end > TestDocument::LineStart(line) && text[static_cast<std::size_t>(end)] == '\n' &&
            text[static_cast<std::size_t>(end - 1)] == '\r')
            --end;
    }
    return end;
}

int TestDocument::GetLevel(Sci_Position line) const {
    // Reading a level outside the lines gives the base level without a flag, whereas SetLevel
    // flags the same line number.
    if (line < 0 || line >= static_cast<Sci_Position>(levels.size())) return SC_FOLDLEVELBASE;
    return levels[static_cast<std::size_t>(line)];
}

int TestDocument::SetLevel(Sci_Position line, int level) {
    if (line < 0 || line >= static_cast<Sci_Position>(levels.size())) {
        out_of_range = true;
        return 0;
    }
    const int previous = levels[static_cast<std::size_t>(line)];
    levels[static_cast<std::size_t>(line)] = level;
    return previous;
}

// Any position is accepted and recorded here; a bad one is flagged only when Write is called.
void TestDocument::StartStyling(Sci_Position position) {
    styling_starts.push_back(position);
    styling_position_ = position;
}

bool TestDocument::SetStyleFor(Sci_Position length, char style) {
    ++set_style_for_calls;
    // A negative length is clamped only for building the block. Write still receives the original
    // value and rejects it.
    const std::string block(static_cast<std::size_t>(std::max<Sci_Position>(length, 0)), style);
    return Write(length, block.data());
}

bool TestDocument::SetStyles(Sci_Position length, const char *new_styles) {
    ++set_styles_calls;
    return Write(length, new_styles);
}

// All or nothing: a range that doesn't fit changes no style and leaves the styling position where
// it was. From position 4 in a 10-byte document, length 6 succeeds and length 7 fails. Success
// moves the position on, so successive calls style adjoining ranges.
bool TestDocument::Write(Sci_Position length, const char *new_styles) {
    if (length < 0 || styling_position_ < 0 || styling_position_ + length > Length()) {
        out_of_range = true;
        return false;
    }
    std::copy(new_styles, new_styles + length, styles.begin() + styling_position_);
    styling_position_ += length;
    return true;
}

TestDocument::Sci_Position TestDocument::GetRelativePosition(Sci_Position start,
                                                             Sci_Position offset) const {
    const Sci_Position at = start + offset;
    // The end of the document itself is a valid answer; only positions beyond it, or negative
    // ones, give -1.
    return at < 0 || at > Length() ? -1 : at;
}

// Every byte counts as one character of width 1, even in GBK or UTF-8 text. The cast keeps high
// bytes at 128 to 255 instead of negative where char is signed.
int TestDocument::GetCharacterAndWidth(Sci_Position position, Sci_Position *width) const {
    if (width != nullptr) *width = 1;
    return position >= 0 && position < Length()
               ? static_cast<unsigned char>(text[static_cast<std::size_t>(position)])
               : 0;
}

LyingDocument::LyingDocument(std::string text_in, Lie line_from_position, Lie line_start,
                             char initial_style)
    : TestDocument(std::move(text_in), initial_style),
      line_from_position_(line_from_position),
      line_start_(line_start) {}

// The lie receives the document so that it can begin from TrueLineFromPosition. Calling
// LineFromPosition from inside the lie would come straight back here and recurse.
TestDocument::Sci_Position LyingDocument::LineFromPosition(Sci_Position position) const {
    return line_from_position_ == nullptr ? TrueLineFromPosition(position)
                                          : line_from_position_(*this, position);
}

TestDocument::Sci_Position LyingDocument::LineStart(Sci_Position line) const {
    return line_start_ == nullptr ? TrueLineStart(line) : line_start_(*this, line);
}

TestDocument::Sci_Position LyingDocument::TrueLineFromPosition(Sci_Position position) const {
    // The qualified name bypasses virtual dispatch and so reaches the base class's answer, not the
    // override that may be calling this.
    return TestDocument::LineFromPosition(position);
}

TestDocument::Sci_Position LyingDocument::TrueLineStart(Sci_Position line) const {
    return TestDocument::LineStart(line);
}
