// SPDX-License-Identifier: MIT
// Reading framed messages from a byte stream.
#include "message_reader.h"

#include <algorithm>

namespace lsp {

namespace {

// Splits a byte stream into messages with a small state machine that keeps its place between
// calls. Feed is in one of three states: skipping a body that is too large (skip_), collecting a
// body (need_), or gathering headers byte by byte. EndHeaders reads a finished header block and
// sets skip_ or need_ for what follows, or reports an error and leaves both at 0 so that the next
// byte begins a new header block.
std::string Lower(std::string s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string Trim(const std::string &s) {
    const std::size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

}  // namespace

void MessageReader::Feed(const char *bytes, std::size_t length, const Take &take) {
    std::size_t i = 0;
    while (i < length) {
        if (skip_ > 0) {
            const std::size_t n = std::min(skip_, length - i);
            skip_ -= n, i += n;
        } else if (need_ > 0) {
            const std::size_t n = std::min(need_ - body_.size(), length - i);
            body_.append(bytes + i, n), i += n;
            if (body_.size() == need_) {
                need_ = 0;
                // need_ is cleared and body_ swapped empty before the call, so the reader is ready
                // for the next header block.
                Message m{true, std::string()};
                m.text.swap(body_);
                take(std::move(m));
            }
        } else {
            header_ += bytes[i++];
            if (header_.size() >= 4 && header_.compare(header_.size() - 4, 4, "\r\n\r\n") == 0) {
                EndHeaders(take);
            } else if (header_.size() > kMostHeader) {
                if (!overlong_) take({false, "header block longer than 8192 bytes"});
                overlong_ = true;
                // The last three bytes stay because the blank line may be split across the cut:
                // "\r\n\r" kept here still matches when "\n" arrives. overlong_ limits the report
                // to one per block.
                header_.erase(0, header_.size() - 3);
            }
        }
    }
}

void MessageReader::EndHeaders(const Take &take) {
    const std::string block = header_;
    // Cleared before anything can return, so each way out leaves room for the next block.
    header_.clear();
    if (overlong_) {
        overlong_ = false;
        return;
    }
    std::size_t length = 0;
    bool have_length = false;
    std::string error;
    // The block ends in two line breaks, and the loop stops at the second. "Content-Length:
    // 5\r\n\r\n" has 21 bytes; after its line `start` is 19, and 19 + 2 is not below 21.
    for (std::size_t start = 0; start + 2 < block.size();) {
        const std::size_t end = block.find("\r\n", start);
        const std::string line = block.substr(start, end - start);
        start = end + 2;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            error = "header line without a colon";
            break;
        }
        if (Lower(Trim(line.substr(0, colon))) != "content-length") continue;
        const std::string value = Trim(line.substr(colon + 1));
        // Eighteen digits fit in 64 bits, so stoull below cannot throw.
        if (value.empty() || value.size() > 18 || value.find_first_not_of("0123456789") != std::string::npos) {
            error = "Content-Length is not a number";
            break;
        }
        length = std::stoull(value), have_length = true;
    }
    if (error.empty() && !have_length) error = "no Content-Length header";
    if (!error.empty()) return take({false, error});
    if (length > most_) {
        skip_ = length;
        return take({false, "message of " + std::to_string(length) + " bytes is too large"});
    }
    need_ = length;
    // An empty body is handed on here, because Feed collects a body only while need_ is above 0.
    if (length == 0) take({true, std::string()});
}

}  // namespace lsp
