// SPDX-License-Identifier: MIT
// The library's tokens of a document's bytes, kept across edits.  Tokens
// that hold line feeds (brace comments) are kept cut after each line feed,
// so that every line starts a token; with the start condition at each line
// start, an edit is scanned again from the start of its line only, until
// the scan reaches an unchanged line in the state it had before.
#ifndef FORMULALEX_LSP_SCANNED_TEXT_H
#define FORMULALEX_LSP_SCANNED_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scan.h"

namespace lsp {

class ScannedText {
public:
    // Scans all of `bytes`.
    void ScanAll(const std::string &bytes, const tool::ScanSettings &settings);

    // `bytes` is the text after bytes[from, from + removed) of the text
    // scanned last was replaced by `added` bytes.
    void Update(const std::string &bytes, std::size_t from, std::size_t removed, std::size_t added,
                const tool::ScanSettings &settings);

    std::size_t Count() const { return offsets_.size(); }
    tool::Token At(std::size_t i) const {
        const std::size_t end = i + 1 < offsets_.size() ? offsets_[i + 1] : size_;
        return {offsets_[i], end - offsets_[i], codes_[i]};
    }
    // The first token that ends after `offset`.
    std::size_t IndexAt(std::size_t offset) const;

    // Bytes scanned again by the last ScanAll or Update.
    std::size_t LastScanned() const { return last_scanned_; }

private:
    // Scans from line `line` (its start) on; stops at a line start past
    // `settled` whose state is the one kept for it, and returns that
    // offset (the text's size when the scan ran to the end).  New tokens
    // go to `tokens`, the states of the lines passed to states_.
    std::size_t ScanFrom(const std::string &bytes, std::size_t line, std::size_t settled,
                         const tool::ScanSettings &settings, std::vector<std::uint32_t> &offsets,
                         std::vector<std::uint8_t> &codes);

    std::vector<std::uint32_t> offsets_;  // of each token; its end is the next one's offset
    std::vector<std::uint8_t> codes_;
    std::size_t size_ = 0;
    std::vector<std::uint32_t> line_starts_{0};  // after each line feed
    std::vector<std::uint8_t> states_{0};        // FORMULALEX_INITIAL or FORMULALEX_IN_COMMENT there
    std::size_t last_scanned_ = 0;
};

}  // namespace lsp

#endif
