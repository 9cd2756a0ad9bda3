// SPDX-License-Identifier: MIT
// What the server sends, and how it is written: a message's JSON text in
// pieces, some of them the numbers of packed semantic tokens (varints.h),
// which are written as decimal text only as the message goes out, so that
// an answer of millions of numbers is never held as JSON values or as one
// string.  The length is counted first, for the Content-Length header.
#ifndef FORMULALEX_LSP_MESSAGE_WRITER_H
#define FORMULALEX_LSP_MESSAGE_WRITER_H

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace formulalex::lsp {

using nlohmann::json;

// The JSON text of a value, with bytes that are not UTF-8 replaced.
std::string Dump(const json &value);

// Bytes are handed to the output at most this many at a time.
constexpr std::size_t kChunkSize = 65536;

using Output = std::function<void(const char *bytes, std::size_t length)>;

class JsonText {
public:
    JsonText() = default;
    explicit JsonText(const json &value) { AddText(Dump(value)); }

    // Text that is JSON where it stands in the whole.
    JsonText &AddText(std::string text);
    // The numbers of packed[from, to) (whole numbers), separated by commas:
    // the elements of an array.
    JsonText &AddNumbers(std::shared_ptr<const std::string> packed, std::size_t from,
                         std::size_t to);
    JsonText &Add(JsonText &&more);

    // Bytes of the text.
    std::size_t Size() const;

    // Appends the text to `pending`, which holds bytes not yet handed to
    // `output`: whenever it reaches kChunkSize bytes they are handed on and
    // it is emptied.
    void Write(std::string &pending, const Output &output) const;

private:
    struct Piece {
        std::string text;
        std::shared_ptr<const std::string> packed;  // when set, the piece is its numbers
        std::size_t from = 0, to = 0;
    };
    std::vector<Piece> pieces_;
};

// "Content-Length: N\r\n\r\n" and the body, in chunks of at most kChunkSize
// bytes.
void WriteMessage(const JsonText &body, const Output &output);

// The same as one string.
std::string Framed(const JsonText &body);

}  // namespace formulalex::lsp

#endif
