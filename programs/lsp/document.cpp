// SPDX-License-Identifier: MIT
// An open document's text, bytes and tokens, kept in step through edits.
#include "lsp/document.h"

#include <algorithm>

#include "lsp/headroom.h"

namespace formulalex::lsp {

Document::Document(std::string text, const DocumentSettings &settings) : text_(std::move(text)) {
    Reset(settings);
}

void Document::Reset(const DocumentSettings &settings) {
    settings_ = settings;
    scanner_.reset();
    scanner_.emplace(settings_.scan);
    bytes_.clear();
    if (gbk()) Encode(0, text_.size(), bytes_);
    bytes_.shrink_to_fit();
    text_lines_.assign(1, 0), byte_lines_.assign(1, 0);
    if (gbk()) PointsAfter(0, 0, text_.size(), text_lines_, byte_lines_);
    lines_.Build(text_);
    tokens_.ScanAll(Bytes(), *scanner_);
}

void Document::Encode(std::size_t from, std::size_t to, std::string &out) const {
    for (std::size_t i = from, len; i < to; i += len) {
        char32_t cp;
        len = common::DecodeChar(text_.data() + i, to - i, common::Encoding::kUtf8, cp);
        if (!common::EncodeChar(cp, common::Encoding::kGbk, out)) out += kNoGbkCharacter;
    }
}

void Document::PointsAfter(std::size_t t, std::size_t b, std::size_t end,
                           std::vector<std::size_t> &texts, std::vector<std::size_t> &bytes) const {
    // A line feed is one byte in both, and no GBK character holds its byte.
    while (t < end) {
        const std::size_t t_feed = text_.find('\n', t);
        const std::size_t t_end = t_feed == std::string::npos ? text_.size() : t_feed;
        if (t_end - t > LineIndex::kMarkSpacing) {
            // A long line: a point every kMarkSpacing bytes of text along it.
            std::size_t last = t, t_len, b_len;
            for (std::size_t i = t, j = b; i < t_end; i += t_len, j += b_len) {
                if (i - last >= LineIndex::kMarkSpacing)
                    texts.push_back(last = i), bytes.push_back(j);
                Step(i, j, t_len, b_len);
            }
        }
        if (t_feed == std::string::npos) break;
        t = t_feed + 1, b = bytes_.find('\n', b) + 1;
        texts.push_back(t), bytes.push_back(b);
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
        const std::size_t point =
            static_cast<std::size_t>(
                std::upper_bound(byte_lines_.begin(), byte_lines_.end(), byte) -
                byte_lines_.begin()) -
            1;
        if (cursor.byte > byte || byte_lines_[point] > cursor.byte)
            cursor = {byte_lines_[point], text_lines_[point]};
    }
    std::size_t t_len, b_len;
    while (cursor.byte < byte && cursor.text < text_.size()) {
        Step(cursor.text, cursor.byte, t_len, b_len);
        if (cursor.byte + b_len > byte) break;
        cursor.text += t_len, cursor.byte += b_len;
    }
    return cursor.text;
}

std::size_t Document::TextEnd(std::size_t byte, Cursor &cursor) const {
    const std::size_t text = TextOffset(byte, cursor);
    if (!gbk() || cursor.byte >= byte || text >= text_.size()) return text;
    std::size_t t_len, b_len;
    Step(cursor.text, cursor.byte, t_len, b_len);
    return text + t_len;
}

std::string Document::TextOf(std::size_t byte, std::size_t length) const {
    Cursor cursor;
    std::size_t from = TextOffset(byte, cursor), to = TextEnd(byte + length, cursor);
    if (!gbk()) {
        const auto inside = [&](std::size_t at) {
            return at < text_.size() && (static_cast<unsigned char>(text_[at]) & 0xC0) == 0x80;
        };
        for (int back = 0; back < 3 && from > 0 && inside(from); ++back) --from;
        for (int on = 0; on < 3 && inside(to); ++on) ++to;
    }
    return text_.substr(from, to - from);
}

std::size_t Document::ByteOffset(std::size_t text) const {
    text = std::min(text, text_.size());
    if (!gbk()) return text;
    const std::size_t point =
        static_cast<std::size_t>(std::upper_bound(text_lines_.begin(), text_lines_.end(), text) -
                                 text_lines_.begin()) -
        1;
    std::size_t t = text_lines_[point], b = byte_lines_[point], t_len, b_len;
    while (t < text) {
        Step(t, b, t_len, b_len);
        if (t + t_len > text) break;
        t += t_len, b += b_len;
    }
    return b;
}

void Document::Replace(std::size_t from, std::size_t to, const std::string &with) {
    to = std::min(to, text_.size());
    from = std::min(from, to);
    // Room for the grown text with a margin, not the doubling the string
    // would make: the document is held, and edits come a few bytes at a time.
    ReserveWithHeadroom(text_, text_.size() - (to - from) + with.size());
    if (!gbk()) {
        text_.replace(from, to - from, with);
        lines_.Update(text_, from, to - from, with.size());
        tokens_.Update(text_, from, to - from, with.size(), *scanner_);
        return;
    }
    // GBK: the lines the edit touches are encoded again.
    const std::size_t lf = from == 0 ? std::string::npos : text_.rfind('\n', from - 1);
    const std::size_t span_start = lf == std::string::npos ? 0 : lf + 1;
    const std::size_t next_lf = text_.find('\n', to);
    const std::size_t span_end = next_lf == std::string::npos ? text_.size() : next_lf + 1;
    const std::size_t byte_start = ByteOffset(span_start), byte_end = ByteOffset(span_end);
    text_.replace(from, to - from, with);
    const std::size_t new_span_end = span_end + with.size() - (to - from);
    std::string encoded;
    Encode(span_start, new_span_end, encoded);
    ReserveWithHeadroom(bytes_, bytes_.size() - (byte_end - byte_start) + encoded.size());
    bytes_.replace(byte_start, byte_end - byte_start, encoded);
    // The points of the lines edited, after their start up to the end of
    // the span, are found again; those after it move with their bytes.
    const auto first = static_cast<std::size_t>(
        std::upper_bound(text_lines_.begin(), text_lines_.end(), span_start) - text_lines_.begin());
    const auto after = static_cast<std::size_t>(
        std::upper_bound(text_lines_.begin() + static_cast<std::ptrdiff_t>(first),
                         text_lines_.end(), span_end) -
        text_lines_.begin());
    for (std::size_t i = after; i < text_lines_.size(); ++i) {
        text_lines_[i] = text_lines_[i] - span_end + new_span_end;
        byte_lines_[i] = byte_lines_[i] - byte_end + byte_start + encoded.size();
    }
    std::vector<std::size_t> texts, bytes;
    PointsAfter(span_start, byte_start, new_span_end, texts, bytes);
    Splice(text_lines_, first, after, texts.begin(), texts.end());
    Splice(byte_lines_, first, after, bytes.begin(), bytes.end());
    lines_.Update(text_, from, to - from, with.size());
    tokens_.Update(bytes_, byte_start, byte_end - byte_start, encoded.size(), *scanner_);
}

}  // namespace formulalex::lsp
