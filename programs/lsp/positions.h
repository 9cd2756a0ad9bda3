// SPDX-License-Identifier: MIT
// Positions of the Language Server Protocol (line, and character counted in
// UTF-8 bytes or UTF-16 code units) against byte offsets of a UTF-8 text.
#ifndef FORMULALEX_LSP_POSITIONS_H
#define FORMULALEX_LSP_POSITIONS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace formulalex::lsp {

enum class PositionEncoding { kUtf8, kUtf16 };

struct Position {
    std::size_t line = 0;
    std::size_t character = 0;
};

// How a document holds its UTF-8 text as bytes of another encoding (GBK):
// the bytes of the character at text[t] and of its encoded form at bytes[b].
class Encoded {
public:
    virtual void Step(std::size_t t, std::size_t b, std::size_t &text_length,
                      std::size_t &byte_length) const = 0;

protected:
    ~Encoded() = default;
};

// The lines of a UTF-8 text as the protocol counts them: each ends at a
// "\n", a "\r\n" or a lone "\r".  A line longer than kMarkSpacing bytes
// also has marks: character boundaries about that far apart, each with the
// UTF-16 units before it on its line, so that a position far along a long
// line is found from the mark before it, not by a walk from the line's start.
// For a text held in another encoding, each line start and mark also has
// its offset in the bytes: points where a character begins in both, from
// which an offset of either is converted to the other.
class LineIndex {
public:
    static constexpr std::size_t kMarkSpacing = 1024;
    struct Mark {
        std::size_t offset = 0;  // a character boundary of the text
        std::size_t utf16 = 0;   // the UTF-16 units of its line before it
        std::size_t byte = 0;    // its offset in the bytes (the offset itself in UTF-8)
        bool operator==(const Mark &other) const {
            return offset == other.offset && utf16 == other.utf16 && byte == other.byte;
        }
    };

    // `encoded`, for a text held in another encoding, steps through both.
    void Build(const std::string &text, const Encoded *encoded = nullptr);
    // `text` is the text after text[from, from + removed) of the text
    // indexed last was replaced by `added` bytes, and the bytes after it
    // moved by `byte_shift`: only the starts that the bytes around the edit
    // decide are found again, the later ones move.
    void Update(const std::string &text, std::size_t from, std::size_t removed, std::size_t added,
                const Encoded *encoded = nullptr, std::ptrdiff_t byte_shift = 0);
    std::size_t Count() const { return starts_.size(); }
    std::size_t Start(std::size_t line) const { return starts_[line]; }
    std::size_t ByteStart(std::size_t line) const {
        return bytes_.empty() ? starts_[line] : bytes_[line];
    }
    // The last line start or mark at or before text offset `offset`, and
    // at or before the byte offset `byte`.
    Mark PointBefore(std::size_t offset) const { return MarkBefore(LineOf(offset), offset); }
    Mark PointBeforeByte(std::size_t byte) const;
    // The line holding byte offset `byte` of the bytes.
    std::size_t LineOfByte(std::size_t byte) const;
    // The line holding `offset` (a line ending belongs to its line).
    std::size_t LineOf(std::size_t offset) const;
    // Where the line's text ends: before its line ending.
    std::size_t ContentEnd(const std::string &text, std::size_t line) const;
    // The last mark of `line` at or before `offset`, or the line's start.
    Mark MarkBefore(std::size_t line, std::size_t offset) const;
    // The last mark of `line` (or its start) with at most `units` units of
    // the encoding before it on the line.
    Mark MarkBeforeUnits(std::size_t line, std::size_t units, PositionEncoding encoding) const;
    // The units of the encoding before `mark` on its line `line`.
    std::size_t UnitsAt(std::size_t line, const Mark &mark, PositionEncoding encoding) const {
        return encoding == PositionEncoding::kUtf8 ? mark.offset - starts_[line] : mark.utf16;
    }
    const std::vector<Mark> &Marks() const { return marks_; }

private:
    // Appends the marks of the lines from `line` on that start before `end`.
    void MarkLines(const std::string &text, const Encoded *encoded, std::size_t line,
                   std::size_t end, std::vector<Mark> &out) const;
    // The byte offsets of the text offsets `at` (in order, character
    // boundaries), counted on from `from`.
    static void BytesOf(const std::string &text, const Encoded &encoded, Mark from,
                        const std::vector<std::size_t> &at, std::vector<std::size_t> &out);

    std::vector<std::size_t> starts_{0};
    std::vector<std::size_t> bytes_;  // of each start, for a text in another encoding
    std::vector<Mark> marks_;         // of every long line, in order
};

// Bytes of the UTF-8 character that begins with `lead` (1 for a byte that
// begins none), and its length in the encoding's units.
std::size_t Utf8Length(unsigned char lead);
std::size_t UnitsOfChar(std::size_t utf8_length, PositionEncoding encoding);
// Bytes of the character at text[at]: its lead byte's length, cut short
// where the bytes that should continue it do not (a byte that begins no
// character is a character of its own).
std::size_t CharLength(const std::string &text, std::size_t at);

// Units of text[from, to), both character boundaries.
std::size_t Units(const std::string &text, std::size_t from, std::size_t to,
                  PositionEncoding encoding);

// The offset of a position.  A character past the line's end means the
// end of the line, a line past the last the end of the text, and a
// position inside a character (the middle of a surrogate pair) the start of
// that character.
std::size_t OffsetOf(const std::string &text, const LineIndex &lines, const Position &position,
                     PositionEncoding encoding);

// The position of the character that holds text[offset]: an offset inside a
// character is taken to that character's start.
Position PositionOf(const std::string &text, const LineIndex &lines, std::size_t offset,
                    PositionEncoding encoding);

}  // namespace formulalex::lsp

#endif
