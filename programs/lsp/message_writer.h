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
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace formulalex::lsp {

using nlohmann::json;

// The JSON text of a value, with bytes that are not UTF-8 replaced.
std::string Dump(const json &value);

// Bytes are handed to the output at most this many at a time.
constexpr std::size_t kChunkSize = 65536;

using Output = std::function<void(const char *bytes, std::size_t length)>;

// The one writer of the server's messages: values are written in order,
// objects and arrays opened and closed around them, and the commas between
// members and elements put in as they come.  A value may be a JSON value, a
// JsonText written apart, or the numbers of packed tokens.
class JsonText {
public:
    JsonText() = default;
    explicit JsonText(const json &value) { Value(value); }

    JsonText &Object();
    JsonText &Array();
    // Closes the object or array opened last.
    JsonText &End();
    // The name of the next member of the object open; its value comes next.
    JsonText &Key(const char *name);
    JsonText &Value(const json &value);
    JsonText &Value(JsonText &&value);
    template <typename T>
    JsonText &Member(const char *name, T &&value) {
        return Key(name).Value(std::forward<T>(value));
    }
    // The numbers of packed[from, to) (whole numbers), as elements of the
    // array open.
    JsonText &Numbers(std::shared_ptr<const std::string> packed, std::size_t from, std::size_t to);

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
    // Before a value or a member: the comma after the one before it.
    void Separate();
    void Append(const std::string &text);
    std::vector<Piece> pieces_;
    struct Open {
        bool object;  // else an array
        bool filled;  // it holds a value
    };
    std::vector<Open> open_;  // the objects and arrays not yet closed, innermost last
    bool keyed_ = false;      // a member's name is written, its value not yet
};

// "Content-Length: N\r\n\r\n" and the body, in chunks of at most kChunkSize
// bytes.
void WriteMessage(const JsonText &body, const Output &output);

}  // namespace formulalex::lsp

#endif
