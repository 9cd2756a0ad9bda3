// SPDX-License-Identifier: MIT
// The framing of the base protocol: "Content-Length: N" headers, a blank
// line, then N bytes of JSON.  Bytes come in pieces of any size; each whole
// message body is handed on as it is complete, and a header block that
// cannot be read is reported, skipped, and reading goes on after it.
#ifndef FORMULALEX_LSP_MESSAGE_READER_H
#define FORMULALEX_LSP_MESSAGE_READER_H

#include <cstddef>
#include <functional>
#include <string>

namespace lsp {

class MessageReader {
public:
    struct Message {
        bool framed;        // false: `text` says what was wrong with the headers
        std::string text;   // the body
    };
    using Take = std::function<void(Message &&)>;

    // Bodies of more than `most` bytes are reported and skipped unread.
    explicit MessageReader(std::size_t most = std::size_t(256) << 20) : most_(most) {}

    void Feed(const char *bytes, std::size_t length, const Take &take);

    // True while a message has begun but not ended.
    bool InMessage() const { return !header_.empty() || body_.size() < need_ || skip_ > 0; }

private:
    void EndHeaders(const Take &take);

    static constexpr std::size_t kMostHeader = 8192;
    std::size_t most_;
    std::string header_;  // the header block read so far
    bool overlong_ = false;
    std::string body_;
    std::size_t need_ = 0;  // bytes of the body being read (0: none is)
    std::size_t skip_ = 0;  // bytes of a body too large, still to skip
};

}  // namespace lsp

#endif
