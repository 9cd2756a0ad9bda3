// SPDX-License-Identifier: MIT
// Conversions between protocol positions and byte offsets.
#include "lsp/positions.h"

#include <algorithm>

#include "lsp/headroom.h"

namespace formulalex::lsp {

namespace {

// True when a line starts at text[at] (0 < at <= size): after a "\n", or
// after a "\r" that no "\n" follows.
bool StartsLine(const std::string &text, std::size_t at) {
    const char before = text[at - 1];
    // In "a\r\nb" offset 2 starts no line, because "\n" follows the "\r", but offset 3 does. A
    // "\r" that ends the text starts one more, empty line.
    return before == '\n' || (before == '\r' && (at == text.size() || text[at] != '\n'));
}

}  // namespace

void LineIndex::Build(const std::string &text) {
    starts_.assign(1, 0);
    for (std::size_t at = 1; at <= text.size(); ++at)
        if (StartsLine(text, at)) starts_.push_back(at);
}

// Inserting "x\n" at offset 2 of "a\nb\nc" turns the starts 0, 2, 4 into 0, 2, 4, 6: the old 2 is
// dropped, 2 and 4 are found again, and the old 4 moves to 6.
void LineIndex::Update(const std::string &text, std::size_t from, std::size_t removed,
                       std::size_t added) {
    // A start at `at` depends on the bytes at at - 1 and at: those from
    // `from` to `from + removed` in the old text are decided by the edit,
    // those from `from` to `from + added` in the new one are found again.
    const std::size_t low = std::max<std::size_t>(from, 1);
    const auto first = std::lower_bound(starts_.begin(), starts_.end(), low);
    const auto after = std::upper_bound(first, starts_.end(), from + removed);
    std::vector<std::size_t> found;
    for (std::size_t at = low; at <= from + added; ++at)
        if (StartsLine(text, at)) found.push_back(at);
    // Each of these starts lies past from + removed, so the subtraction cannot wrap. They move
    // before the splice, because the starts in `found` are already offsets in the new text.
    for (auto it = after; it != starts_.end(); ++it) *it = *it - removed + added;
    Splice(starts_, static_cast<std::size_t>(first - starts_.begin()),
           static_cast<std::size_t>(after - starts_.begin()), found.begin(), found.end());
}

// The last start not above `offset` is wanted. With starts 0, 2, 4 and offset 2, upper_bound gives
// index 2, so the line is 1. An offset past the end gives the last line.
std::size_t LineIndex::LineOf(std::size_t offset) const {
    return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) -
                                    starts_.begin()) -
           1;
}

std::size_t LineIndex::ContentEnd(const std::string &text, std::size_t line) const {
    std::size_t end = line + 1 < starts_.size() ? starts_[line + 1] : text.size();
    // "\n" is taken off before "\r", so that a "\r\n" goes whole. The comparisons with the line's
    // start keep an empty line from losing bytes of the line before.
    if (end > starts_[line] && text[end - 1] == '\n') --end;
    if (end > starts_[line] && text[end - 1] == '\r') --end;
    return end;
}

std::size_t Utf8Length(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

std::size_t UnitsOfChar(std::size_t utf8_length, PositionEncoding encoding) {
    if (encoding == PositionEncoding::kUtf8) return utf8_length;
    // Characters of four UTF-8 bytes lie above U+FFFF and take a surrogate pair in UTF-16.
    return utf8_length == 4 ? 2 : 1;
}

std::size_t CharLength(const std::string &text, std::size_t at) {
    const std::size_t lead = Utf8Length(static_cast<unsigned char>(text[at]));
    // At least 1 even for a stray byte, so that the loops that step by this length always move on.
    std::size_t length = 1;
    while (length < lead && at + length < text.size() &&
           (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80)
        ++length;
    return length;
}

std::size_t Units(const std::string &text, std::size_t from, std::size_t to,
                  PositionEncoding encoding) {
    if (encoding == PositionEncoding::kUtf8) return to - from;
    std::size_t units = 0;
    for (std::size_t i = from, len; i < to; i += len) {
        len = std::min(CharLength(text, i), to - i);
        units += UnitsOfChar(len, encoding);
    }
    return units;
}

std::size_t OffsetOf(const std::string &text, const LineIndex &lines, const Position &position,
                     PositionEncoding encoding) {
    if (position.line >= lines.Count()) return text.size();
    const std::size_t end = lines.ContentEnd(text, position.line);
    std::size_t i = lines.Start(position.line), units = 0;
    while (i < end) {
        const std::size_t len = std::min(CharLength(text, i), end - i);
        const std::size_t next = units + UnitsOfChar(len, encoding);
        // For "a", a four-byte character and "b", UTF-16 character 2 is in the middle of the pair:
        // the count would go from 1 to 3, so the offset stays at 1.
        if (next > position.character) break;
        units = next, i += len;
    }
    return i;
}

Position PositionOf(const std::string &text, const LineIndex &lines, std::size_t offset,
                    PositionEncoding encoding) {
    offset = std::min(offset, text.size());
    Position p;
    p.line = lines.LineOf(offset);
    std::size_t i = lines.Start(p.line);
    // Line endings count here too: offset 2 in "a\r\n" is character 2, though OffsetOf takes that
    // position back to offset 1, where the content ends.
    for (std::size_t len; i < offset && i + (len = CharLength(text, i)) <= offset; i += len)
        p.character += UnitsOfChar(len, encoding);
    return p;
}

}  // namespace formulalex::lsp
