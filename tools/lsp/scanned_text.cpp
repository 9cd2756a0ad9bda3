// SPDX-License-Identifier: MIT
// Scanning a document's bytes whole, and again after an edit from the line
// where the edit starts.
#include "scanned_text.h"

#include <algorithm>
#include <stdexcept>

namespace lsp {

namespace {

// Keeps a document's tokens, line starts and line states in step with its bytes. ScanAll rebuilds
// them all; Update first corrects the line tables for an edit, then has ScanFrom scan from the
// edited line until the old tokens hold again, and splices the new ones in. offsets_ and codes_
// must stay equally long, as must line_starts_ and states_. kUnknown marks a line start whose
// state no scan has set yet.
constexpr std::uint8_t kUnknown = 0xFF;
// Chunks double from 4096 bytes up to 1 MiB, so a scan that settles early copies little and a long
// one needs few rounds.
constexpr std::size_t kFirstChunk = 4096, kLargestChunk = std::size_t(1) << 20;

// Where the line after `offset + most` starts (or the end of the text).
std::size_t ChunkEnd(const std::string &bytes, std::size_t offset, std::size_t most) {
    if (bytes.size() - offset <= most) return bytes.size();
    // A chunk must end after a line feed, as the state to resume in is kept only for line starts.
    // For "abcdef\ngh" with offset 0 and most 4, the line feed is at 6 and the chunk ends at 7.
    const std::size_t lf = bytes.find('\n', offset + most);
    return lf == std::string::npos ? bytes.size() : lf + 1;
}

}  // namespace

void ScannedText::ScanAll(const std::string &bytes, const tool::ScanSettings &settings) {
    // Offsets are kept in 32 bits, so the size is tested before any table changes.
    if (bytes.size() > UINT32_MAX) throw std::length_error("document too large");
    offsets_.clear(), codes_.clear();
    line_starts_.assign(1, 0), states_.assign(1, FORMULALEX_INITIAL);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n') line_starts_.push_back(static_cast<std::uint32_t>(i + 1));
    states_.resize(line_starts_.size(), kUnknown);
    size_ = bytes.size();
    // With `settled` at the text's size no line start lies past it, so this scan runs to the end.
    ScanFrom(bytes, 0, bytes.size(), settings, offsets_, codes_);
    last_scanned_ = bytes.size();
}

std::size_t ScannedText::IndexAt(std::size_t offset) const {
    // Finds the first token starting after `offset` and steps back one: with tokens at 0, 3 and 7,
    // offset 3 gives index 1. An offset past the text gives the last token, and an empty list
    // gives 0.
    const auto it = std::upper_bound(offsets_.begin(), offsets_.end(), offset);
    return it == offsets_.begin() ? 0 : static_cast<std::size_t>(it - offsets_.begin()) - 1;
}

std::size_t ScannedText::ScanFrom(const std::string &bytes, std::size_t line, std::size_t settled,
                                  const tool::ScanSettings &settings, std::vector<std::uint32_t> &offsets,
                                  std::vector<std::uint8_t> &codes) {
    std::size_t start = line_starts_[line], chunk = kFirstChunk;
    tool::ScanSettings from = settings;
    std::string failure;
    while (start < bytes.size()) {
        const std::size_t end = ChunkEnd(bytes, start, chunk);
        // The callback below moves `line` on at each line feed, so here it is again the line that
        // begins at `start`.
        from.start = states_[line];
        bool stopped = false;
        std::size_t stop = bytes.size();
        const bool done = tool::Scan(
            bytes.substr(start, end - start), from,
            [&](const tool::Token &t) {
                // Tokens may still arrive from the rest of the chunk after the scan has settled;
                // the old ones already cover them.
                if (stopped) return;
                const std::size_t begin = start + t.offset, finish = begin + t.length;
                // Cuts the token after each line feed: a comment "{a\nb}" at 0 is kept as pieces
                // at 0 and 3, both with the comment's code.
                for (std::size_t piece = begin; piece < finish;) {
                    const std::size_t lf = bytes.find('\n', piece);
                    const std::size_t piece_end = lf == std::string::npos || lf >= finish ? finish : lf + 1;
                    offsets.push_back(static_cast<std::uint32_t>(piece));
                    codes.push_back(static_cast<std::uint8_t>(t.code));
                    if (bytes[piece_end - 1] == '\n' && line + 1 < states_.size()) {
                        // A comment piece that ends in a line feed leaves the next line inside the
                        // comment; other tokens leave it in the initial state.
                        const std::uint8_t state = t.code == TOKEN_COMMENT ? FORMULALEX_IN_COMMENT : FORMULALEX_INITIAL;
                        ++line;
                        // Past the edit, with the state the line had before, the remaining text
                        // would give the same tokens again, so the scan can stop.
                        if (piece_end > settled && states_[line] == state) {
                            stopped = true, stop = piece_end;
                            return;
                        }
                        states_[line] = state;
                    }
                    piece = piece_end;
                }
            },
            failure);
        if (!done) throw std::runtime_error("scan failed: " + failure);
        if (stopped) return stop;
        start = end;
        chunk = std::min(chunk * 2, kLargestChunk);
    }
    return bytes.size();
}

void ScannedText::Update(const std::string &bytes, std::size_t from, std::size_t removed, std::size_t added,
                         const tool::ScanSettings &settings) {
    if (bytes.size() > UINT32_MAX) throw std::length_error("document too large");
    const std::ptrdiff_t delta = static_cast<std::ptrdiff_t>(added) - static_cast<std::ptrdiff_t>(removed);
    // The line starts: those after a removed line feed go, those after an
    // added one come, the later ones move.
    const auto first_gone = std::upper_bound(line_starts_.begin(), line_starts_.end(), from);
    // A line start s goes when from < s <= from + removed, since its line feed is at s - 1. With
    // starts 0, 4, 8 and three bytes removed at 2, only 4 goes.
    const auto after_gone = std::upper_bound(first_gone, line_starts_.end(), from + removed);
    // The first line start is 0, so first_gone is at least the second entry and this cannot wrap.
    const std::size_t line = static_cast<std::size_t>(first_gone - line_starts_.begin()) - 1;
    const std::size_t kept = static_cast<std::size_t>(after_gone - line_starts_.begin());
    std::vector<std::uint32_t> new_starts;
    for (std::size_t i = from; i < from + added; ++i)
        if (bytes[i] == '\n') new_starts.push_back(static_cast<std::uint32_t>(i + 1));
    // The later starts move before the new ones are inserted, which already count in the new text.
    for (auto it = after_gone; it != line_starts_.end(); ++it) *it = static_cast<std::uint32_t>(*it + delta);
    states_.erase(states_.begin() + static_cast<std::ptrdiff_t>(line + 1), states_.begin() + static_cast<std::ptrdiff_t>(kept));
    // The added lines get their states from the scan below.
    states_.insert(states_.begin() + static_cast<std::ptrdiff_t>(line + 1), new_starts.size(), kUnknown);
    line_starts_.erase(first_gone, after_gone);
    line_starts_.insert(line_starts_.begin() + static_cast<std::ptrdiff_t>(line + 1), new_starts.begin(),
                        new_starts.end());

    // The tokens from the edited line's start to where the scan settles.
    const std::size_t start = line_starts_[line];
    std::vector<std::uint32_t> offsets;
    std::vector<std::uint8_t> codes;
    const std::size_t stop = ScanFrom(bytes, line, from + added, settings, offsets, codes);
    // `stop` counts in the new text and the kept tokens still in the old: with 2 bytes replaced by
    // 5, a stop at 20 is 17 there.
    const std::size_t old_stop = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(stop) - delta);
    // The edited line starts at or before the edit, so `start` is the same offset in both texts.
    const auto first = std::lower_bound(offsets_.begin(), offsets_.end(), start);
    const auto last = stop == bytes.size() ? offsets_.end() : std::lower_bound(first, offsets_.end(), old_stop);
    for (auto it = last; it != offsets_.end(); ++it) *it = static_cast<std::uint32_t>(*it + delta);
    // Taken as indexes because codes_ needs the same places and the erase below invalidates the
    // iterators.
    const std::size_t i = static_cast<std::size_t>(first - offsets_.begin());
    const std::size_t j = static_cast<std::size_t>(last - offsets_.begin());
    offsets_.erase(first, last);
    offsets_.insert(offsets_.begin() + static_cast<std::ptrdiff_t>(i), offsets.begin(), offsets.end());
    codes_.erase(codes_.begin() + static_cast<std::ptrdiff_t>(i), codes_.begin() + static_cast<std::ptrdiff_t>(j));
    codes_.insert(codes_.begin() + static_cast<std::ptrdiff_t>(i), codes.begin(), codes.end());
    size_ = bytes.size();
    last_scanned_ = stop - start;
}

}  // namespace lsp
