// SPDX-License-Identifier: MIT
// What every fuzz target shares: reading its parameters off the input, a
// check that stops the run loudly, and scanning a text with the reference
// scanner (flex's own, generated from the same rule file).
//
// A target takes its parameters from the END of the input and its text from
// the front, so a plain formula file is already a useful input: its last few
// bytes choose the parameters and the rest is scanned.
#ifndef FORMULALEX_FUZZ_FUZZ_SUPPORT_H
#define FORMULALEX_FUZZ_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/peers/peer.h"

namespace fuzz {

// Stops the run with a message: libFuzzer (or the replay driver) reports
// the input that got here.
#define FUZZ_CHECK(condition, ...)                                                               \
    do {                                                                                         \
        if (!(condition)) {                                                                      \
            std::fprintf(stderr, "%s:%d: check failed: %s\n  ", __FILE__, __LINE__, #condition); \
            std::fprintf(stderr, __VA_ARGS__);                                                   \
            std::fputc('\n', stderr);                                                            \
            std::abort();                                                                        \
        }                                                                                        \
    } while (0)

class Input {
public:
    Input(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    // One parameter byte, taken from the end; 0 once the input is used up.
    unsigned Byte() {
        if (size_ == 0) return 0;
        return data_[--size_];
    }
    unsigned Word() { return Byte() | (Byte() << 8); }

    // The next `n` bytes from the front (fewer if the input runs out).
    std::string Take(std::size_t n) {
        if (n > size_) n = size_;
        std::string s(reinterpret_cast<const char *>(data_), n);
        data_ += n;
        size_ -= n;
        return s;
    }
    std::string Rest() { return Take(size_); }
    std::size_t size() const { return size_; }

private:
    const std::uint8_t *data_;
    std::size_t size_;
};

struct Token {
    int code;
    std::string text;
    bool operator==(const Token &o) const { return code == o.code && text == o.text; }
};

// The text as the library sees it: the bytes before the first NUL.
inline std::string UpToNul(const std::string &s) { return s.substr(0, s.find('\0')); }

// The reference tokens of `text` from start condition `start` (0, 1, 2).
inline std::vector<Token> Reference(const std::string &text, int start,
                                    const peers::Keywords *keywords) {
    static const std::unique_ptr<peers::Peer> peer = peers::MakeFlexCem();
    peer->Reset(text, start, keywords);
    std::vector<Token> out;
    for (int code; (code = peer->Next()) != 0;)
        out.push_back({code, std::string(peer->Text(), static_cast<std::size_t>(peer->Length()))});
    return out;
}

// Describes where two token lists first differ, for a failure message.
std::string FirstDifference(const std::vector<Token> &got, const std::vector<Token> &want);

}  // namespace fuzz

#endif
