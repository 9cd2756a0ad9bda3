// SPDX-License-Identifier: MIT
// The library's tokens of a document's bytes, kept across edits.  The bytes
// are scanned a line at a time, each line with its line feed, from the start
// condition in which the library left the line before; so every line starts
// a token (a brace comment over lines is a token per line), and with the
// condition at each line start kept, an edit is scanned again from the
// start of its line only, until the scan reaches an unchanged line in the
// condition it had before.  The lines are those of the document's line
// index that begin after a line feed (a lone carriage return, which ends a
// line for positions, does not end one here: a string or a comment runs on
// over it).
//
// A token takes about two bytes: its code and its length, one byte each (a
// length of 255 or more is kept in a table of long lengths, the byte says
// 255), and every kBlock-th token's offset is kept as a base.  A token's
// offset is its block's base plus the lengths before it in the block; a
// Cursor walks tokens in order carrying the offset.
#ifndef FORMULALEX_LSP_TOKEN_STORE_H
#define FORMULALEX_LSP_TOKEN_STORE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/scan.h"
#include "lsp/positions.h"

namespace formulalex::lsp {

class TokenStore {
    struct LongLength {
        std::uint32_t index;  // of the token
        std::uint32_t length;
    };

public:
    static constexpr std::size_t kBlock = 64;

    // A position in the tokens, with the offset of the token there: each
    // step costs the same however far the walk has gone.
    class Cursor {
    public:
        common::Token operator*() const {
            return {offset_, text_->LengthOf(index_, long_), text_->codes_[index_]};
        }
        Cursor &operator++() {
            if (text_->lengths_[index_] == kEscaped)
                offset_ += text_->long_lengths_[long_++].length;
            else offset_ += text_->lengths_[index_];
            ++index_;
            return *this;
        }
        bool operator==(const Cursor &other) const { return index_ == other.index_; }
        bool operator!=(const Cursor &other) const { return index_ != other.index_; }
        std::size_t Index() const { return index_; }
        std::size_t Offset() const { return offset_; }

    private:
        friend class TokenStore;
        Cursor(const TokenStore *text, std::size_t index, std::size_t offset,
               std::size_t long_index)
            : text_(text), index_(index), offset_(offset), long_(long_index) {}
        const TokenStore *text_;
        std::size_t index_, offset_;
        std::size_t long_;  // the first long length at or after index_
    };

    // Scans all of `bytes`, whose lines are `lines`, in `encoding` (kUtf8
    // or kGbk).
    void ScanAll(const std::string &bytes, const LineIndex &lines, common::Scanner &scanner,
                 common::Encoding encoding = common::Encoding::kUtf8);

    // `bytes` is the text after bytes[from, from + removed) of the text
    // scanned last was replaced by `added` bytes, and `lines` its index,
    // already updated for the edit.
    void Update(const std::string &bytes, const LineIndex &lines, std::size_t from,
                std::size_t removed, std::size_t added, common::Scanner &scanner);

    std::size_t Count() const { return codes_.size(); }
    common::Token At(std::size_t i) const { return *From(i); }
    // The first token that ends after `offset`, and a cursor there.
    std::size_t IndexAt(std::size_t offset) const { return CursorAt(offset).Index(); }
    Cursor CursorAt(std::size_t offset) const;
    // A cursor at token i (Count(): the end).
    Cursor From(std::size_t i) const;
    Cursor begin() const { return Cursor(this, 0, 0, 0); }
    Cursor end() const { return Cursor(this, Count(), size_, long_lengths_.size()); }

private:
    friend struct TokenStoreAccess;  // the tests' look inside (tests/support)
    static constexpr std::uint8_t kEscaped = 0xFF;

    // Tokens as a scan makes them, for the store.
    struct Run {
        std::vector<std::uint8_t> codes, lengths;
        std::vector<LongLength> long_lengths;  // indices in the run
        void Add(std::size_t length, int code);
    };

    std::size_t LengthOf(std::size_t i, std::size_t long_index) const {
        return lengths_[i] == kEscaped ? long_lengths_[long_index].length : lengths_[i];
    }
    // The first long length at or after token i.
    std::size_t LongIndex(std::size_t i) const;
    // Counts again, from the lengths, the bases of the blocks from `block`
    // (at least 1) on.
    void RebaseAfter(std::size_t block);

    // Scans from line `line` (its start) on, a line at a time; stops at a
    // line start past `settled` whose start condition is the one kept for
    // it, and returns that offset (the text's size when the scan ran to the
    // end).  New tokens go to `run`, the conditions of the lines passed to
    // states_.
    std::size_t ScanFrom(const std::string &bytes, const LineIndex &lines, std::size_t line,
                         std::size_t settled, common::Scanner &scanner, Run &run);

    std::vector<std::uint8_t> codes_, lengths_;  // per token
    std::vector<LongLength> long_lengths_;  // of the tokens whose length byte is kEscaped, in order
    std::vector<std::uint32_t> bases_;      // the offset of token b * kBlock
    std::size_t size_ = 0;
    // The start condition at each line of the index, as the library gave
    // it (at those after a line feed; unknown at the others).
    std::vector<std::uint8_t> states_{0};
    std::size_t last_scanned_ = 0;  // bytes scanned again by the last ScanAll or Update
    common::Encoding encoding_ = common::Encoding::kUtf8;  // of the bytes
};

}  // namespace formulalex::lsp

#endif
