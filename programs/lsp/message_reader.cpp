// SPDX-License-Identifier: MIT
// Reading framed messages from a byte stream.
#include "lsp/message_reader.h"

#include <algorithm>
#include <new>

#include "common/words.h"

namespace formulalex::lsp {

namespace {

constexpr char kLength[] = "content-length";  // the header, lower-cased
// A Content-Length of 2^64 - 1 or more, which no body can have.
constexpr std::uint64_t kLengthPast64Bits = UINT64_MAX;
constexpr std::size_t kLengthSize = sizeof kLength - 1;

std::string Trim(const std::string &s) {
    const std::size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Where "Content-Length" (in any case) begins in `s` from `from`, or npos.
std::size_t FindLength(const std::string &s, std::size_t from) {
    const auto it = std::search(s.begin() + static_cast<std::ptrdiff_t>(std::min(from, s.size())),
                                s.end(), kLength, kLength + kLengthSize,
                                [](char a, char b) { return common::LowerCase(a) == b; });
    return it == s.end() ? std::string::npos : static_cast<std::size_t>(it - s.begin());
}

// The end of a header block: a blank line, after CRLF or LF line ends.
bool EndsBlock(const std::string &h) {
    const std::size_t n = h.size();
    return n >= 2 && h[n - 1] == '\n' &&
           (h[n - 2] == '\n' || (n >= 3 && h[n - 2] == '\r' && h[n - 3] == '\n'));
}

}  // namespace

void MessageReader::Feed(const char *bytes, std::size_t length, const Take &take) {
    std::size_t i = 0;
    while (i < length) {
        if (skip_ > 0) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(skip_, length - i));
            skip_ -= n, i += n;
        } else if (need_ > 0) {
            const std::size_t n = std::min(need_ - body_.size(), length - i);
            try {
                body_.append(bytes + i, n);
            } catch (const std::bad_alloc &) {
                // The rest of the body, these bytes included, is skipped.
                const std::size_t whole = need_;
                skip_ = need_ - body_.size(), need_ = 0;
                std::string().swap(body_);
                take({false, "message of " + std::to_string(whole) + " bytes: out of memory"});
                continue;
            }
            i += n;
            if (body_.size() == need_) {
                need_ = 0;
                Message m{true, std::string()};
                m.text.swap(body_);
                take(std::move(m));
            }
        } else {
            HeaderByte(bytes[i++], take);
        }
    }
}

void MessageReader::HeaderByte(char c, const Take &take) {
    if (resync_) {
        // Bytes are skipped up to the next "Content-Length", where a
        // header block begins again.  (No start of the name is also its
        // end, so a failed match starts over at this byte.)
        if (common::LowerCase(c) == kLength[matched_]) ++matched_;
        else matched_ = common::LowerCase(c) == kLength[0] ? 1 : 0;
        if (matched_ == kLengthSize) {
            resync_ = false, matched_ = 0;
            header_ = "Content-Length";
        }
        return;
    }
    // Line ends between messages are passed over.
    if (header_.empty() && (c == '\r' || c == '\n')) return;
    header_ += c;
    if (EndsBlock(header_)) {
        std::string block;
        block.swap(header_);
        EndHeaders(block, take);
    } else if (header_.size() > kMostHeader) {
        header_.clear();
        resync_ = true;
        take({false, "header block longer than 8192 bytes"});
    }
}

bool MessageReader::ReadLength(const std::string &block, std::uint64_t &length, std::string &digits,
                               std::string &error) {
    bool have_length = false;
    for (std::size_t start = 0; start < block.size();) {
        std::size_t end = block.find('\n', start);
        if (end == std::string::npos) end = block.size();
        std::string line = block.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) break;  // the blank line that ends the block
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            error = "header line without a colon";
            return false;
        }
        if (common::LowerCase(Trim(line.substr(0, colon))) != kLength) continue;
        const std::string value = Trim(line.substr(colon + 1));
        if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) {
            error = "Content-Length is not a number";
            return false;
        }
        // Any number of digits: a length too large is refused by its size,
        // never taken modulo 2^64 or the size of size_t.
        length = 0;
        for (const char digit : value) {
            const auto d = static_cast<std::uint64_t>(digit - '0');
            length = length > (kLengthPast64Bits - d) / 10 ? kLengthPast64Bits : length * 10 + d;
        }
        const std::size_t first = value.find_first_not_of('0');
        digits = first == std::string::npos ? "0" : value.substr(first);
        have_length = true;
    }
    if (!have_length) {
        error = "no Content-Length header";
        return false;
    }
    return true;
}

void MessageReader::EndHeaders(const std::string &block, const Take &take) {
    std::uint64_t length = 0;
    std::string digits, error;
    // A block that cannot be read is reported; reading starts again at the
    // next "Content-Length" in it, or after it: what came before (the body
    // of a message whose header was bad, or the end of one whose length was
    // short) is skipped.
    if (!ReadLength(block, length, digits, error)) {
        take({false, error});
        for (std::size_t at = FindLength(block, 1);; at = FindLength(block, at + 1)) {
            if (at == std::string::npos) {
                resync_ = true, matched_ = 0;
                return;
            }
            if (ReadLength(block.substr(at), length, digits, error)) break;
        }
    }
    if (length > most_) {
        // A body too large is skipped by its count; one that 64 bits cannot
        // count is not, and the next header is looked for instead.
        if (length == kLengthPast64Bits) resync_ = true, matched_ = 0;
        else skip_ = length;
        return take({false, "message of " + digits + " bytes is too large"});
    }
    // Room for the whole body at once: growing by doubling would need one
    // and a half times its size while the last copy is made.  (Within
    // `most`, its size fits in size_t.)
    const auto size = static_cast<std::size_t>(length);
    try {
        body_.reserve(size);
    } catch (const std::bad_alloc &) {
        skip_ = size;
        return take({false, "message of " + digits + " bytes: out of memory"});
    }
    need_ = size;
    if (size == 0) take({true, std::string()});
}

}  // namespace formulalex::lsp
