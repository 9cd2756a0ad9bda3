// SPDX-License-Identifier: MIT
// What the features share: protocol positions and ranges of document bytes
// as JSON, under the position encoding the client and the server agreed on.
#ifndef FORMULALEX_LSP_PROTOCOL_H
#define FORMULALEX_LSP_PROTOCOL_H

#include <cstddef>

#include <nlohmann/json.hpp>

#include "document.h"
#include "params.h"
#include "positions.h"

namespace lsp {

using nlohmann::json;

// Turns byte offsets of a document into positions; offsets asked in
// increasing order are converted in one walk.
class Positions {
public:
    Positions(const Document &document, PositionEncoding encoding) : document_(document), encoding_(encoding) {}
    Position AtByte(std::size_t byte) { return AtText(document_.TextOffset(byte, cursor_)); }
    // Offsets on one line asked in increasing order are counted on from
    // the one before.
    Position AtText(std::size_t text);
    std::size_t TextOffset(std::size_t byte) { return document_.TextOffset(byte, cursor_); }
    // The text offset of a protocol position ({line, character}, whole
    // numbers in range, else a Failure naming the member).
    std::size_t TextOffsetOf(const Param &position) const;
    // The same for the params' member "position".
    std::size_t TextOffsetOf(const json &position) const {
        return TextOffsetOf(Param(position, "params.position"));
    }
    PositionEncoding Encoding() const { return encoding_; }

private:
    const Document &document_;
    PositionEncoding encoding_;
    Document::Cursor cursor_;
    std::size_t last_text_ = 0;
    Position last_;
};

json ToJson(const Position &position);
json RangeJson(const Position &start, const Position &end);

}  // namespace lsp

#endif
