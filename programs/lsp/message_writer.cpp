// SPDX-License-Identifier: MIT
// Writing the server's messages: the length first, then the text in
// chunks, the numbers of packed tokens turned into decimal text on the way.
#include "lsp/message_writer.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>

#include "lsp/varints.h"

namespace formulalex::lsp {

namespace {

// The largest, 4294967295, has ten; Write's buffer is this plus one for the comma, and to_chars
// would fail on a number that did not fit.
constexpr std::size_t kMostDigits = 10;  // of a 32-bit number

// Zero counts as one digit, since the loop is not entered for it. The count must agree with what
// to_chars prints in Write, because Size announces the body's length from it.
std::size_t Digits(std::uint32_t n) {
    std::size_t digits = 1;
    for (; n >= 10; n /= 10) ++digits;
    return digits;
}

void Hand(std::string &pending, const Output &output) {
    // Nothing pending makes no call, so a message that ends exactly on a full chunk is not
    // followed by an empty one.
    if (!pending.empty()) output(pending.data(), pending.size());
    pending.clear();
}

// Needs fewer than kChunkSize bytes in `pending` on entry, and leaves it so, because a full chunk
// is handed on at once. With 65530 bytes pending and 10 to add, 6 complete the chunk and 4 begin
// the next.
void Put(const char *bytes, std::size_t length, std::string &pending, const Output &output) {
    while (length > 0) {
        const std::size_t take = std::min(length, kChunkSize - pending.size());
        pending.append(bytes, take);
        bytes += take, length -= take;
        if (pending.size() == kChunkSize) Hand(pending, output);
    }
}

}  // namespace

std::string Dump(const json &value) {
    // The library's default handler, strict, would throw on a string that is not UTF-8.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

void JsonText::Append(const std::string &text) {
    // Text grows the last piece, so a new one begins only at the start or after packed numbers.
    if (pieces_.empty() || pieces_.back().packed) pieces_.push_back({text, nullptr, 0, 0});
    else pieces_.back().text += text;
}

void JsonText::Separate() {
    // Key has already put the comma and marked the object filled; the value after the colon needs
    // neither.
    if (keyed_) {
        keyed_ = false;
        return;
    }
    if (open_.empty()) return;
    if (open_.back().filled) Append(",");
    open_.back().filled = true;
}

JsonText &JsonText::Object() {
    Separate();
    Append("{");
    open_.push_back({true, false});
    return *this;
}

JsonText &JsonText::Array() {
    Separate();
    Append("[");
    open_.push_back({false, false});
    return *this;
}

JsonText &JsonText::End() {
    // Something must be open here. No comma is due: opening this container already marked the one
    // around it as filled.
    Append(open_.back().object ? "}" : "]");
    open_.pop_back();
    return *this;
}

JsonText &JsonText::Key(const char *name) {
    Separate();
    Append(Dump(json(name)) + ":");
    keyed_ = true;
    return *this;
}

JsonText &JsonText::Value(const json &value) {
    Separate();
    Append(Dump(value));
    return *this;
}

JsonText &JsonText::Value(JsonText &&value) {
    Separate();
    // Packed pieces move over as they are, their numbers still undecoded; text joins the text
    // already here.
    for (Piece &piece : value.pieces_) {
        if (piece.packed) pieces_.push_back(std::move(piece));
        else Append(piece.text);
    }
    value.pieces_.clear();
    return *this;
}

JsonText &JsonText::Numbers(std::shared_ptr<const std::string> packed, std::size_t from,
                            std::size_t to) {
    // Must come before Separate, or an empty range would leave a comma with no element after it.
    // Separate puts the one comma before the whole range; those between the numbers are left to
    // Write.
    if (to <= from) return *this;
    Separate();
    pieces_.push_back({std::string(), std::move(packed), from, to});
    return *this;
}

std::size_t JsonText::Size() const {
    std::size_t size = 0;
    for (const Piece &piece : pieces_) {
        if (!piece.packed) {
            size += piece.text.size();
            continue;
        }
        // ReadVarint moves `at` past the number it reads. For 5, 12 and 300 the sum is 2 + 3 + 4 =
        // 9, less one below: the 8 bytes of "5,12,300".
        for (std::size_t at = piece.from; at < piece.to;)
            size += Digits(ReadVarint(*piece.packed, at)) + 1;
        if (piece.to > piece.from) --size;  // no comma before the first
    }
    return size;
}

void JsonText::Write(std::string &pending, const Output &output) const {
    for (const Piece &piece : pieces_) {
        if (!piece.packed) {
            Put(piece.text.data(), piece.text.size(), pending, output);
            continue;
        }
        char number[kMostDigits + 1];
        for (std::size_t at = piece.from; at < piece.to;) {
            char *end = number;
            // Tested before ReadVarint moves `at`, so only the first number of the piece goes
            // without a comma.
            if (at > piece.from) *end++ = ',';
            end = std::to_chars(end, number + sizeof number, ReadVarint(*piece.packed, at)).ptr;
            Put(number, static_cast<std::size_t>(end - number), pending, output);
        }
    }
}

void WriteMessage(const JsonText &body, const Output &output) {
    const std::size_t size = body.Size();
    // The header shares the first chunk with the start of the body.
    std::string pending = "Content-Length: " + std::to_string(size) + "\r\n\r\n";
    pending.reserve(std::min(pending.size() + size, kChunkSize));
    body.Write(pending, output);
    Hand(pending, output);
}

}  // namespace formulalex::lsp
