// SPDX-License-Identifier: MIT
// An open document's text, bytes and tokens, kept in step through edits.
#include "lsp/document.h"

#include <algorithm>

#include "lsp/headroom.h"

namespace formulalex::lsp {

// Keeps a document's UTF-8 text, its stored bytes, line index and tokens in step. For UTF-8 the
// text serves as the bytes and bytes_ stays empty; for GBK bytes_ holds an encoded copy. Reset
// builds bytes, lines and tokens in that order, and Replace patches them in the same order, since
// each stage reads the one before. Offsets are converted by walking character by character with
// Step from a point of the line index, which works only while text, bytes and index agree.
Document::Document(std::string text, const DocumentSettings &settings) : text_(std::move(text)) {
    Reset(settings);
}

void Document::Reset(const DocumentSettings &settings) {
    settings_ = settings;
    scanner_.reset();
    scanner_.emplace(settings_.scan);
    bytes_.clear();
    if (gbk()) Encode(0, text_.size(), bytes_);
    // clear() keeps the buffer, so this gives back the GBK copy's room after a change to UTF-8.
    bytes_.shrink_to_fit();
    lines_.Build(text_, encoded());
    tokens_.ScanAll(Bytes(), lines_, *scanner_, settings_.encoding);
}

// Appends to `out`; `from` and `to` must lie on character boundaries, or a character cut in two
// would be decoded wrongly.
void Document::Encode(std::size_t from, std::size_t to, std::string &out) const {
    for (std::size_t i = from, len; i < to; i += len) {
        char32_t cp;
        len = common::DecodeChar(text_.data() + i, to - i, common::Encoding::kUtf8, cp);
        if (!common::EncodeChar(cp, common::Encoding::kGbk, out)) out += kNoGbkCharacter;
    }
}

void Document::Step(std::size_t t, std::size_t b, std::size_t &text_length,
                    std::size_t &byte_length) const {
    char32_t cp;
    text_length =
        common::DecodeChar(text_.data() + t, text_.size() - t, common::Encoding::kUtf8, cp);
    byte_length = cp < 0x80 || bytes_[b] == kNoGbkCharacter ? 1 : 2;
}

std::size_t Document::TextOffset(std::size_t byte, Cursor &cursor) const {
    if (!gbk()) return std::min(byte, text_.size());
    byte = std::min(byte, bytes_.size());
    // From the point before `byte` when the cursor is past it, or when
    // that point is further on than the cursor.
    if (cursor.byte > byte || byte - cursor.byte > LineIndex::kMarkSpacing) {
        const LineIndex::Mark point = lines_.PointBeforeByte(byte);
        // A point behind the cursor is passed over unless the cursor is already past `byte`, so
        // the walk never starts further back than it must.
        if (cursor.byte > byte || point.byte > cursor.byte) cursor = {point.byte, point.offset};
    }
    std::size_t t_len, b_len;
    while (cursor.byte < byte && cursor.text < text_.size()) {
        Step(cursor.text, cursor.byte, t_len, b_len);
        // Stops at the start of a character that straddles `byte`. With text lengths 1, 3, 1 and
        // GBK lengths 1, 2, 1, byte 2 gives text offset 1 and leaves the cursor at byte 1.
        if (cursor.byte + b_len > byte) break;
        cursor.text += t_len, cursor.byte += b_len;
    }
    return cursor.text;
}

std::size_t Document::TextEnd(std::size_t byte, Cursor &cursor) const {
    const std::size_t text = TextOffset(byte, cursor);
    // A cursor short of `byte` means that `byte` falls inside a character; in the example above,
    // byte 2 then gives 1 + 3 = 4.
    if (!gbk() || cursor.byte >= byte || text >= text_.size()) return text;
    std::size_t t_len, b_len;
    Step(cursor.text, cursor.byte, t_len, b_len);
    return text + t_len;
}

std::string Document::TextOf(std::size_t byte, std::size_t length) const {
    Cursor cursor;
    // `from` is worked out first, so the shared cursor only has to go on to reach the end.
    std::size_t from = TextOffset(byte, cursor), to = TextEnd(byte + length, cursor);
    if (!gbk()) {
        const auto inside = [&](std::size_t at) {
            return at < text_.size() && (static_cast<unsigned char>(text_[at]) & 0xC0) == 0x80;
        };
        // A UTF-8 character has at most three continuation bytes, which bounds the widening even
        // over a long run of stray ones.
        for (int back = 0; back < 3 && from > 0 && inside(from); ++back) --from;
        for (int on = 0; on < 3 && inside(to); ++on) ++to;
    }
    return text_.substr(from, to - from);
}

std::size_t Document::ByteOffset(std::size_t text) const {
    text = std::min(text, text_.size());
    if (!gbk()) return text;
    const LineIndex::Mark point = lines_.PointBefore(text);
    std::size_t t = point.offset, b = point.byte, t_len, b_len;
    while (t < text) {
        Step(t, b, t_len, b_len);
        // An offset inside a character goes back to the byte where that character starts.
        if (t + t_len > text) break;
        t += t_len, b += b_len;
    }
    return b;
}

void Document::Replace(std::size_t from, std::size_t to, const std::string &with) {
    // `to` is clamped before `from`, so `to - from` cannot wrap below zero.
    to = std::min(to, text_.size());
    from = std::min(from, to);
    // Room for the grown text with a margin, not the doubling the string
    // would make: the document is held, and edits come a few bytes at a time.
    ReserveWithHeadroom(text_, text_.size() - (to - from) + with.size());
    if (!gbk()) {
        text_.replace(from, to - from, with);
        lines_.Update(text_, from, to - from, with.size());
        tokens_.Update(text_, lines_, from, to - from, with.size(), *scanner_);
        return;
    }
    // GBK: the lines the edit touches are encoded again.
    const std::size_t lf = from == 0 ? std::string::npos : text_.rfind('\n', from - 1);
    const std::size_t span_start = lf == std::string::npos ? 0 : lf + 1;
    const std::size_t next_lf = text_.find('\n', to);
    const std::size_t span_end = next_lf == std::string::npos ? text_.size() : next_lf + 1;
    // Must come before the text changes: ByteOffset needs text, bytes and line index that still
    // match.
    const std::size_t byte_start = ByteOffset(span_start), byte_end = ByteOffset(span_end);
    text_.replace(from, to - from, with);
    // The end moves by the edit's growth: 20 becomes 22 when 3 bytes give way to 5.
    const std::size_t new_span_end = span_end + with.size() - (to - from);
    std::string span;
    Encode(span_start, new_span_end, span);
    ReserveWithHeadroom(bytes_, bytes_.size() - (byte_end - byte_start) + span.size());
    bytes_.replace(byte_start, byte_end - byte_start, span);
    // The index steps through the new bytes, so they are in place by now; the byte change is
    // signed because the lines may shrink.
    lines_.Update(text_, from, to - from, with.size(), this,
                  static_cast<std::ptrdiff_t>(span.size()) -
                      static_cast<std::ptrdiff_t>(byte_end - byte_start));
    tokens_.Update(bytes_, lines_, byte_start, byte_end - byte_start, span.size(), *scanner_);
}

}  // namespace formulalex::lsp
