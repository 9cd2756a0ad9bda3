// SPDX-License-Identifier: MIT
// Protocol positions and ranges as JSON.
#include "protocol.h"

#include <algorithm>

namespace lsp {

// Converts between protocol positions and text offsets in both directions. TextOffsetOf reads the
// two members and looks the offset up afresh, while AtText remembers its last answer so that
// rising offsets on one line are not counted from the line's start each time.
std::size_t Positions::TextOffsetOf(const Param &position) const {
    Position p;
    p.line = position["line"].Unsigned();
    p.character = position["character"].Unsigned();
    return OffsetOf(document_.Text(), document_.Lines(), p, encoding_);
}

Position Positions::AtText(std::size_t text) {
    const std::string &t = document_.Text();
    const LineIndex &lines = document_.Lines();
    text = std::min(text, t.size());
    const std::size_t line = lines.LineOf(text);
    // With the last offset 12 on a line starting at 10, asking for 15 counts only bytes 12 to 15.
    // An earlier offset or another line counts from the line's start.
    if (line == last_.line && last_text_ <= text && lines.Start(line) <= last_text_) {
        last_.character += Units(t, last_text_, text, encoding_);
    } else {
        last_.line = line;
        last_.character = Units(t, lines.Start(line), text, encoding_);
    }
    last_text_ = text;
    return last_;
}

json ToJson(const Position &position) { return {{"line", position.line}, {"character", position.character}}; }

json RangeJson(const Position &start, const Position &end) { return {{"start", ToJson(start)}, {"end", ToJson(end)}}; }

}  // namespace lsp
