// SPDX-License-Identifier: MIT
// Conversions between protocol positions and byte offsets.
#include "lsp/positions.h"

#include <algorithm>
#include <iterator>

#include "lsp/headroom.h"

namespace formulalex::lsp {

namespace {

// True when a line starts at text[at] (0 < at <= size): after a "\n", or
// after a "\r" that no "\n" follows.
bool StartsLine(const std::string &text, std::size_t at) {
    const char before = text[at - 1];
    // Between the two bytes of a "\r\n" no line starts: "a\r\nb" gives starts 0 and 3, while
    // "a\rb" gives 0 and 2.
    return before == '\n' || (before == '\r' && (at == text.size() || text[at] != '\n'));
}

}  // namespace

// The order of the steps matters: BytesOf reads starts_, and MarkLines reads both starts_ and,
// through ByteStart, bytes_.
void LineIndex::Build(const std::string &text, const Encoded *encoded) {
    starts_.assign(1, 0);
    // The bound includes text.size(), so a final line ending opens an empty last line: "a\n" has
    // starts 0 and 2.
    for (std::size_t at = 1; at <= text.size(); ++at)
        if (StartsLine(text, at)) starts_.push_back(at);
    bytes_.clear();
    // Without `encoded`, bytes_ stays empty, which is how ByteStart and LineOfByte tell that byte
    // and text offsets are the same.
    if (encoded) BytesOf(text, *encoded, Mark(), starts_, bytes_);
    marks_.clear();
    MarkLines(text, encoded, 0, text.size(), marks_);
}

void LineIndex::BytesOf(const std::string &text, const Encoded &encoded, Mark from,
                        const std::vector<std::size_t> &at, std::vector<std::size_t> &out) {
    std::size_t t = from.offset, b = from.byte, t_len, b_len;
    for (const std::size_t offset : at) {
        // t and b carry over from one offset to the next, so all of them cost one walk; this is
        // why `at` must be ascending and not before `from`. Step sets the two lengths before the
        // loop's increment reads them.
        for (; t < offset && t < text.size(); t += t_len, b += b_len)
            encoded.Step(t, b, t_len, b_len);
        out.push_back(b);
    }
}

void LineIndex::MarkLines(const std::string &text, const Encoded *encoded, std::size_t line,
                          std::size_t end, std::vector<Mark> &out) const {
    for (; line < starts_.size() && starts_[line] < end; ++line) {
        const std::size_t start = starts_[line], stop = ContentEnd(text, line);
        // A line with up to 1024 bytes of content gets no mark; an ASCII line of 3000 gets two, at
        // 1024 and 2048.
        if (stop - start <= kMarkSpacing) continue;
        // The line's characters as positions count them (no character
        // runs on over a line ending), each mark before its line ending.
        std::size_t units = 0, last = start, len, b_len;
        for (std::size_t i = start, b = ByteStart(line); i < stop; i += len, b += b_len) {
            // The mark is taken before the character at i is counted, so `units` covers only what
            // precedes it. With three-byte characters the first mark falls at 1026, after 342
            // characters, since 341 reach only 1023.
            if (i - last >= kMarkSpacing) out.push_back({last = i, units, b});
            if (encoded) encoded->Step(i, b, len, b_len);
            else b_len = len = CharLength(text, i);
            // Only UTF-16 units are stored, whatever encoding the client uses: UnitsAt gets UTF-8
            // units by subtracting the line's start from the mark's offset.
            units += UnitsOfChar(len, PositionEncoding::kUtf16);
        }
    }
}

void LineIndex::Update(const std::string &text, std::size_t from, std::size_t removed,
                       std::size_t added, const Encoded *encoded, std::ptrdiff_t byte_shift) {
    // A start at `at` depends on the bytes at at - 1 and at: those from
    // `from` to `from + removed` in the old text are decided by the edit,
    // those from `from` to `from + added` in the new one are found again.
    const std::size_t low = std::max<std::size_t>(from, 1);
    const auto first = std::lower_bound(starts_.begin(), starts_.end(), low);
    const auto after = std::upper_bound(first, starts_.end(), from + removed);
    const auto i = static_cast<std::size_t>(first - starts_.begin()),
               j = static_cast<std::size_t>(after - starts_.begin());
    std::vector<std::size_t> found, found_bytes;
    // The end is included because the byte after the edit counts too: inserting "\n" at 2 in
    // "a\rb" drops the start at 2 and finds one at 3.
    for (std::size_t at = low; at <= from + added; ++at)
        if (StartsLine(text, at)) found.push_back(at);
    // Their bytes, counted on from the point before the edit (no byte
    // before it changed).
    if (encoded) BytesOf(text, *encoded, PointBefore(from), found, found_bytes);
    // These starts lie beyond from + removed, so the unsigned subtraction cannot wrap. They are
    // moved before the splice, while j still indexes the old entries.
    for (std::size_t k = j; k < starts_.size(); ++k) starts_[k] = starts_[k] - removed + added;
    if (encoded) {
        for (std::size_t k = j; k < bytes_.size(); ++k)
            bytes_[k] =
                static_cast<std::size_t>(static_cast<std::ptrdiff_t>(bytes_[k]) + byte_shift);
        // The same i and j are used as for starts_ below, which keeps the two vectors parallel,
        // one entry per line.
        Splice(bytes_, i, j, found_bytes.begin(), found_bytes.end());
    } else {
        // In plain UTF-8 a mark's byte is its offset, so the shift is worked out here and the
        // argument is ignored.
        byte_shift = static_cast<std::ptrdiff_t>(added) - static_cast<std::ptrdiff_t>(removed);
    }
    Splice(starts_, i, j, found.begin(), found.end());
    // The marks of the lines the edit touched are found again, from the
    // start of the line that holds `from` (no byte before it changed) to
    // the first line start after the bytes added (those after it moved
    // with the bytes they follow); the marks after them move.
    const std::size_t line = LineOf(from);
    const auto next = std::upper_bound(starts_.begin(), starts_.end(), from + added);
    const std::size_t end = next == starts_.end() ? text.size() : *next;
    const auto by_offset = [](const Mark &m, std::size_t offset) { return m.offset < offset; };
    const auto gone = std::lower_bound(marks_.begin(), marks_.end(), starts_[line], by_offset);
    // marks_ still holds old offsets at this point, so `end`, an offset of the new text, is turned
    // back into an old one for the search.
    const auto kept = std::lower_bound(gone, marks_.end(), end - added + removed, by_offset);
    for (auto it = kept; it != marks_.end(); ++it) {
        it->offset = it->offset - removed + added;
        it->byte = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(it->byte) + byte_shift);
    }
    std::vector<Mark> marked;
    // This needs starts_ and bytes_ already spliced, as it reads line bounds and byte starts from
    // them.
    MarkLines(text, encoded, line, end, marked);
    Splice(marks_, static_cast<std::size_t>(gone - marks_.begin()),
           static_cast<std::size_t>(kept - marks_.begin()), marked.begin(), marked.end());
}

std::size_t LineIndex::LineOf(std::size_t offset) const {
    return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) -
                                    starts_.begin()) -
           1;
}

std::size_t LineIndex::ContentEnd(const std::string &text, std::size_t line) const {
    std::size_t end = line + 1 < starts_.size() ? starts_[line + 1] : text.size();
    // "\n" is taken off before "\r" so that a "\r\n" goes whole. The comparison with the start
    // keeps an empty last line from reading the ending of the line before it.
    if (end > starts_[line] && text[end - 1] == '\n') --end;
    if (end > starts_[line] && text[end - 1] == '\r') --end;
    return end;
}

// The search runs over the marks of the whole text and rejects only those of earlier lines, so
// `offset` must lie on `line`.
LineIndex::Mark LineIndex::MarkBefore(std::size_t line, std::size_t offset) const {
    const auto after =
        std::upper_bound(marks_.begin(), marks_.end(), offset,
                         [](std::size_t at, const Mark &m) { return at < m.offset; });
    // Marks lie after their line's start: one not after it is another line's.
    if (after == marks_.begin() || std::prev(after)->offset <= starts_[line])
        return {starts_[line], 0, ByteStart(line)};
    return *std::prev(after);
}

std::size_t LineIndex::LineOfByte(std::size_t byte) const {
    const std::vector<std::size_t> &starts = bytes_.empty() ? starts_ : bytes_;
    return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), byte) -
                                    starts.begin()) -
           1;
}

LineIndex::Mark LineIndex::PointBeforeByte(std::size_t byte) const {
    const std::size_t line = LineOfByte(byte);
    // Marks ascend in byte as they do in offset, so the same vector can be searched by either.
    const auto after = std::upper_bound(marks_.begin(), marks_.end(), byte,
                                        [](std::size_t at, const Mark &m) { return at < m.byte; });
    if (after == marks_.begin() || std::prev(after)->offset <= starts_[line])
        return {starts_[line], 0, ByteStart(line)};
    return *std::prev(after);
}

LineIndex::Mark LineIndex::MarkBeforeUnits(std::size_t line, std::size_t units,
                                           PositionEncoding encoding) const {
    const std::size_t start = starts_[line];
    const auto by_offset = [](const Mark &m, std::size_t offset) { return m.offset < offset; };
    // Unit counts begin again at 0 on each line, so marks are sorted by units only within one
    // line; the search is first narrowed to this line's marks.
    const auto first = std::lower_bound(marks_.begin(), marks_.end(), start + 1, by_offset);
    const auto last = line + 1 < starts_.size()
                          ? std::lower_bound(first, marks_.end(), starts_[line + 1], by_offset)
                          : marks_.end();
    const auto after = std::upper_bound(first, last, units, [&](std::size_t u, const Mark &m) {
        return u < UnitsAt(line, m, encoding);
    });
    return after == first ? Mark{start, 0, ByteStart(line)} : *std::prev(after);
}

std::size_t Utf8Length(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    // Leads 0xF0 to 0xF7 have already returned, so what exceeds 0xEF here is 0xF8 or more and
    // counts as one byte.
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

std::size_t UnitsOfChar(std::size_t utf8_length, PositionEncoding encoding) {
    if (encoding == PositionEncoding::kUtf8) return utf8_length;
    // A four-byte character is a surrogate pair in UTF-16. The length is the one found in the
    // text, so a four-byte lead cut short counts one unit.
    return utf8_length == 4 ? 2 : 1;
}

std::size_t CharLength(const std::string &text, std::size_t at) {
    const std::size_t lead = Utf8Length(static_cast<unsigned char>(text[at]));
    std::size_t length = 1;
    // The bytes E4 B8 41 give 2: the lead asks for 3, but 41 is no continuation byte. The length
    // is at least 1, so walks that add it always advance.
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
    const LineIndex::Mark mark = lines.MarkBeforeUnits(position.line, position.character, encoding);
    std::size_t i = mark.offset, units = lines.UnitsAt(position.line, mark, encoding);
    while (i < end) {
        const std::size_t len = std::min(CharLength(text, i), end - i);
        const std::size_t next = units + UnitsOfChar(len, encoding);
        // A character is passed only if it fits whole: with a four-byte character at the line's
        // start, UTF-16 character 1 stays at its start, since next is 2.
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
    const LineIndex::Mark mark = lines.MarkBefore(p.line, offset);
    std::size_t i = mark.offset;
    p.character = lines.UnitsAt(p.line, mark, encoding);
    // Offset 1 inside a two-byte character at the line's start gives character 0, as 0 + 2 exceeds
    // 1. Line endings are counted here too: offset 2 in "a\r\n" gives character 2, which OffsetOf
    // brings back to 1, the end of the content.
    for (std::size_t len; i < offset && i + (len = CharLength(text, i)) <= offset; i += len)
        p.character += UnitsOfChar(len, encoding);
    return p;
}

}  // namespace formulalex::lsp
