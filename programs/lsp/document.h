// SPDX-License-Identifier: MIT
// An open document: its text as the client holds it (UTF-8), the bytes the
// file holds in the chosen encoding (what is scanned), the library's tokens
// of those bytes, and the way between offsets of the two.
#ifndef FORMULALEX_LSP_DOCUMENT_H
#define FORMULALEX_LSP_DOCUMENT_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "lsp/positions.h"
#include "common/scan.h"
#include "lsp/token_store.h"
#include "common/text_encoding.h"

namespace formulalex::lsp {

struct DocumentSettings {
    common::Encoding encoding = common::Encoding::kUtf8;  // kUtf8 or kGbk
    common::ScanSettings scan;                            // the keyword lists
    std::size_t max_diagnostics = 200;                    // published for one document
};

// The byte that stands for a character GBK cannot hold: no GBK character
// uses it, so the scanner takes it for an invalid token.
constexpr char kNoGbkCharacter = '\xFF';

class Document : private Encoded {
public:
    Document(std::string text, const DocumentSettings &settings);

    // New settings: the bytes and tokens anew.
    void Reset(const DocumentSettings &settings);
    // text[from, to) becomes `with` (offsets of the UTF-8 text).
    void Replace(std::size_t from, std::size_t to, const std::string &with);

    const std::string &Text() const { return text_; }
    const std::string &Bytes() const { return gbk() ? bytes_ : text_; }
    const LineIndex &Lines() const { return lines_; }
    const TokenStore &Tokens() const { return tokens_; }
    const DocumentSettings &Settings() const { return settings_; }

    // Where a walk through the bytes has got to, so that offsets asked in
    // increasing order cost no more than one walk.
    struct Cursor {
        std::size_t byte = 0, text = 0;
    };
    // The text offset of the character that holds byte offset `byte`.
    std::size_t TextOffset(std::size_t byte, Cursor &cursor) const;
    std::size_t TextOffset(std::size_t byte) const {
        Cursor cursor;
        return TextOffset(byte, cursor);
    }
    // The text offset after the character that holds the byte before
    // `byte` (for the end of a range of bytes): `byte` itself when a
    // character begins there.  Between GBK bytes and the UTF-8 text; the
    // UTF-8 bytes are the text, and their offsets come back as they are.
    std::size_t TextEnd(std::size_t byte, Cursor &cursor) const;
    // The text of bytes[byte, byte + length), in whole characters: from the
    // start of the character that holds the first byte to the end of the one
    // that holds the last.
    std::string TextOf(std::size_t byte, std::size_t length) const;
    // The byte offset of a text offset.
    std::size_t ByteOffset(std::size_t text) const;

    int version = 0;

private:
    bool gbk() const { return settings_.encoding == common::Encoding::kGbk; }
    void Encode(std::size_t from, std::size_t to, std::string &out) const;
    // Bytes of the character at text_[t] and of its encoded form at bytes_[b].
    void Step(std::size_t t, std::size_t b, std::size_t &text_length,
              std::size_t &byte_length) const override;
    // GBK: the document as the line index steps through it.
    const Encoded *encoded() const { return gbk() ? this : nullptr; }

    std::string text_, bytes_;
    DocumentSettings settings_;
    // The lines of the text, and for GBK where each line and each mark
    // along a long line begins in the bytes: an offset of either is
    // converted to the other from the point before it.
    LineIndex lines_;
    TokenStore tokens_;
    // The keyword lists loaded into a scanner once per change of settings,
    // not for every scan.
    std::optional<common::Scanner> scanner_;
};

}  // namespace formulalex::lsp

#endif
