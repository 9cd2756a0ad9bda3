// SPDX-License-Identifier: MIT
// What the features share: protocol positions and ranges of document bytes
// as JSON, under the position encoding the client and the server agreed on.
#ifndef FORMULALEX_LSP_PROTOCOL_H
#define FORMULALEX_LSP_PROTOCOL_H

#include <cstddef>

#include <nlohmann/json.hpp>

#include "lsp/document.h"
#include "lsp/params.h"
#include "lsp/positions.h"

namespace formulalex::lsp {

using nlohmann::json;

// Turns byte offsets of a document into positions; offsets asked in
// increasing order are converted in one walk, and any other offset from
// the line index's mark before it (about LineIndex::kMarkSpacing bytes
// away at most), so no conversion walks a long line from its start.  Every
// position it gives is a character boundary of the text: a range starts at
// the start of the character that holds its first byte and ends after the
// character that holds its last, so two tokens inside one character share
// its range.
class Positions {
public:
    Positions(const Document &document, PositionEncoding encoding)
        : document_(document), encoding_(encoding) {}
    // The start of the character that holds byte `byte`.
    Position AtByte(std::size_t byte) { return AtText(TextOffset(byte)); }
    // The end of a range of bytes that ends at `byte`: after the character
    // that holds the byte before it.
    Position AfterByte(std::size_t byte) { return AtText(TextEnd(byte)); }
    // The range of `length` bytes from `byte` (an empty one: where it starts).
    json RangeOf(std::size_t byte, std::size_t length);
    // The start of the character that holds text[text].
    Position AtText(std::size_t text);
    // Text offsets, character boundaries of the text: the start of the
    // character that holds byte `byte`, and the end of a range of bytes
    // that ends at `byte`.
    std::size_t TextOffset(std::size_t byte) { return Walk(document_.TextOffset(byte, cursor_)); }
    std::size_t TextEnd(std::size_t byte);
    // The text offset of a protocol position ({line, character}, whole
    // numbers in range, else a Failure naming the member).
    std::size_t TextOffsetOf(const Param &position) const;
    PositionEncoding Encoding() const { return encoding_; }
    // The characters walked over so far: the work of the conversions.
    std::size_t Walked() const { return walked_; }

private:
    // Walks to the start of the character that holds text[text] (counted
    // on from the offset before when it is on the same line, or from the
    // mark before it), and returns it.
    std::size_t Walk(std::size_t text);

    const Document &document_;
    PositionEncoding encoding_;
    Document::Cursor cursor_;
    std::size_t last_text_ = 0;  // a character boundary, and its position
    Position last_;
    std::size_t walked_ = 0;
};

json ToJson(const Position &position);
json RangeJson(const Position &start, const Position &end);

}  // namespace formulalex::lsp

#endif
