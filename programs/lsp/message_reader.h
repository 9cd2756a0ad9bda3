// SPDX-License-Identifier: MIT
// The framing of the base protocol: "Content-Length: N" headers, a blank
// line, then N bytes of JSON.  Bytes come in pieces of any size; each whole
// message body is handed on as it is complete.  A header block that cannot
// be read is reported, and reading starts again at the next
// "Content-Length" header, in that block or after it, so that the body the
// client sent after a bad header is skipped.  Lines may end in LF alone.
#ifndef FORMULALEX_LSP_MESSAGE_READER_H
#define FORMULALEX_LSP_MESSAGE_READER_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace formulalex::lsp {

class MessageReader {
public:
    struct Message {
        bool framed;       // false: `text` says what was wrong with the headers
        std::string text;  // the body
    };
    using Take = std::function<void(Message &&)>;

    // Bodies of more than `most` bytes are reported and skipped unread; a
    // length of 2^64 - 1 or more, which no body can have, is reported and
    // reading starts again at the next "Content-Length" header.
    explicit MessageReader(std::size_t most = std::size_t(256) << 20) : most_(most) {}

    void Feed(const char *bytes, std::size_t length, const Take &take);

private:
    void HeaderByte(char c, const Take &take);
    void EndHeaders(const std::string &block, const Take &take);
    // The Content-Length of a header block, or false and what is wrong.
    // The length is read into 64 bits whatever the size of size_t, one of
    // 2^64 - 1 or more as 2^64 - 1; `digits` is its decimal text.
    static bool ReadLength(const std::string &block, std::uint64_t &length, std::string &digits,
                           std::string &error);

    static constexpr std::size_t kMostHeader = 8192;
    std::size_t most_;
    std::string header_;       // the header block read so far
    bool resync_ = false;      // skipping to the next "Content-Length"
    std::size_t matched_ = 0;  // of its letters, while skipping
    std::string body_;
    std::size_t need_ = 0;    // bytes of the body being read (0: none is)
    std::uint64_t skip_ = 0;  // bytes of a body too large, still to skip
};

}  // namespace formulalex::lsp

#endif
