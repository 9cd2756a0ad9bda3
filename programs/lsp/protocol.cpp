// SPDX-License-Identifier: MIT
// Protocol positions and ranges as JSON.
#include "lsp/protocol.h"

#include <algorithm>

namespace formulalex::lsp {

// Converts protocol positions to text offsets, and document bytes to positions. The second
// direction goes through Walk, which keeps last_text_ and last_ on the same character boundary, so
// that a later offset on the same line is counted on from there. Offsets in any order give the
// same answers, but going back costs a recount from the line's start.
std::size_t Positions::TextOffsetOf(const Param &position) const {
    Position p;
    p.line = position["line"].Unsigned();
    p.character = position["character"].Unsigned();
    return OffsetOf(document_.Text(), document_.Lines(), p, encoding_);
}

std::size_t Positions::Walk(std::size_t text) {
    const std::string &t = document_.Text();
    const LineIndex &lines = document_.Lines();
    text = std::min(text, t.size());
    const std::size_t line = lines.LineOf(text);
    // On from where the walk is when that is on the line and not past
    // `text`; else, or when the mark before `text` is further on (`text`
    // more than a mark's spacing ahead), from that mark.
    const bool on = line == last_.line && last_text_ <= text && last_text_ >= lines.Start(line);
    if (!on || text - last_text_ > LineIndex::kMarkSpacing) {
        const LineIndex::Mark mark = lines.MarkBefore(line, text);
        if (!on || mark.offset > last_text_) {
            last_.line = line;
            last_.character = lines.UnitsAt(line, mark, encoding_);
            last_text_ = mark.offset;
        }
    }
    for (std::size_t len;
         last_text_ < text && last_text_ + (len = CharLength(t, last_text_)) <= text;) {
        last_.character += UnitsOfChar(len, encoding_);
        last_text_ += len;
        ++walked_;
    }
    return last_text_;
}

Position Positions::AtText(std::size_t text) {
    Walk(text);
    return last_;
}

std::size_t Positions::TextEnd(std::size_t byte) {
    const std::size_t text = std::min(document_.TextEnd(byte, cursor_), document_.Text().size());
    const std::size_t start = Walk(text);
    // When `text` falls inside a character, the end moves past it: offset 11 in a three-byte
    // character at 10 gives 13, while 13 itself is a boundary and stays.
    return start < text ? start + CharLength(document_.Text(), start) : text;
}

json Positions::RangeOf(std::size_t byte, std::size_t length) {
    // The start is taken first, so that the walk to the end can go on from it.
    const Position start = AtByte(byte);
    return RangeJson(start, length == 0 ? start : AfterByte(byte + length));
}

json ToJson(const Position &position) {
    return {{"line", position.line}, {"character", position.character}};
}

json RangeJson(const Position &start, const Position &end) {
    return {{"start", ToJson(start)}, {"end", ToJson(end)}};
}

}  // namespace formulalex::lsp
