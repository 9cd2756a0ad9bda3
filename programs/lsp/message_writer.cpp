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

// Sends a body held as pieces behind a header that states its length. WriteMessage goes through
// the pieces twice: Size only counts bytes, so that the header can go first, and Write then makes
// the text. Both passes decode the packed numbers afresh and must agree on every digit and comma,
// or Content-Length would be wrong. The text gathers in `pending`, which Put empties at each full
// chunk and Hand empties at the end.
constexpr std::size_t kMostDigits = 10;  // of a 32-bit number

std::size_t Digits(std::uint32_t n) {
    std::size_t digits = 1;
    for (; n >= 10; n /= 10) ++digits;
    return digits;
}

void Hand(std::string &pending, const Output &output) {
    if (!pending.empty()) output(pending.data(), pending.size());
    pending.clear();
}

// `pending` must not hold more than kChunkSize bytes on entry, or the subtraction wraps. With
// 65530 bytes waiting and 10 to add, 6 complete a chunk, which is handed on, and 4 stay behind.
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
    // The default error handler would throw on bytes that are not UTF-8. The -1 keeps the JSON on
    // one line.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

JsonText &JsonText::AddText(std::string text) {
    pieces_.push_back({std::move(text), nullptr, 0, 0});
    return *this;
}

JsonText &JsonText::AddNumbers(std::shared_ptr<const std::string> packed, std::size_t from,
                               std::size_t to) {
    pieces_.push_back({std::string(), std::move(packed), from, to});
    return *this;
}

JsonText &JsonText::Add(JsonText &&more) {
    pieces_.insert(pieces_.end(), std::make_move_iterator(more.pieces_.begin()),
                   std::make_move_iterator(more.pieces_.end()));
    // Moving the elements leaves emptied pieces in `more`; clearing drops them.
    more.pieces_.clear();
    return *this;
}

std::size_t JsonText::Size() const {
    std::size_t size = 0;
    for (const Piece &piece : pieces_) {
        if (!piece.packed) {
            size += piece.text.size();
            continue;
        }
        // ReadVarint moves `at` on, so the loop has no step of its own. For 7, 120 and 5 the sum
        // is 2 + 4 + 2 = 8, less one below: "7,120,5" has 7 bytes.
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
        // Room for a comma and ten digits, as in ",4294967295"; to_chars writes no terminating
        // null.
        char number[kMostDigits + 1];
        for (std::size_t at = piece.from; at < piece.to;) {
            char *end = number;
            // This must come before ReadVarint moves `at`, while `at` still tells whether this is
            // the first number.
            if (at > piece.from) *end++ = ',';
            end = std::to_chars(end, number + sizeof number, ReadVarint(*piece.packed, at)).ptr;
            Put(number, static_cast<std::size_t>(end - number), pending, output);
        }
    }
}

void WriteMessage(const JsonText &body, const Output &output) {
    const std::size_t size = body.Size();
    std::string pending = "Content-Length: " + std::to_string(size) + "\r\n\r\n";
    pending.reserve(std::min(pending.size() + size, kChunkSize));
    body.Write(pending, output);
    // Sends the last, partly filled chunk; nothing is left when the total is a multiple of
    // kChunkSize.
    Hand(pending, output);
}

std::string Framed(const JsonText &body) {
    std::string framed;
    WriteMessage(
        body, [&framed](const char *bytes, std::size_t length) { framed.append(bytes, length); });
    return framed;
}

}  // namespace formulalex::lsp
