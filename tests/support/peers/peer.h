// SPDX-License-Identifier: MIT
// Reference scanners built from the same rule file as the library, for the
// benchmarks (speed ratios) and the differential tests (an oracle).  Each
// peer tokenizes one text, from a chosen start condition, with keyword sets.
#ifndef FORMULALEX_TESTS_SUPPORT_PEERS_PEER_H
#define FORMULALEX_TESTS_SUPPORT_PEERS_PEER_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace peers {

// Keyword sets by the plain reading of their rules: entries split at spaces
// and kept as given; a name is upper-cased (a to z only) and must equal an
// entry.  Written independently of keywords/ on purpose.
class Keywords {
public:
    void Load(const char *words0, const char *words1);
    int NameCode(const char *name) const;  // TOKEN_KEYWORD1, TOKEN_KEYWORD2 or TOKEN_NAME
    int NameCode(const char *name, std::size_t length) const;

private:
    std::vector<std::string> sets_[2];
};

class Peer {
public:
    virtual ~Peer() = default;
    // Starts scanning `text` up to its first NUL, in start condition
    // `start` (0 INITIAL, 1 SC_STRING, 2 SC_COMMENT).  `keywords` may be
    // null (every name is TOKEN_NAME) and must outlive the scan; so must
    // `text` for a peer that reads it in chunks.
    virtual void Reset(const std::string &text, int start, const Keywords *keywords) = 0;
    virtual int Next() = 0;  // the next token code; 0 (TOKEN_END) at the end
    virtual const char *Text() const = 0;
    virtual int Length() const = 0;
    // The next tokens, up to `capacity` of them, into the caller's arrays
    // as formulalex_next_tokens fills them: codes[i], offsets[i] (from the
    // start of the text) and lengths[i]; offsets and lengths may be null.
    // Returns how many it wrote, 0 at the end.  Each peer runs this loop in
    // its own scanner's code, with direct calls.
    virtual std::size_t NextTokens(unsigned char *codes, std::size_t *offsets, std::size_t *lengths,
                                   std::size_t capacity) = 0;
    // Next and Length for every token until TOKEN_END, as a host that has
    // the scanner compiled in calls them: directly, in the peer's own code.
    // The number of tokens and the sum of their lengths.
    struct Count {
        std::size_t tokens = 0;
        std::size_t bytes = 0;
    };
    virtual Count CountTokens() = 0;
};

// The loop of CountTokens for a peer class `S` (declared final, so that its
// Next and Length are called directly).
template <typename S>
Peer::Count CountTokensOf(S &scanner) {
    Peer::Count count;
    while (scanner.Next() != 0) {  // TOKEN_END
        count.bytes += static_cast<std::size_t>(scanner.Length());
        ++count.tokens;
    }
    return count;
}

// The loop of NextTokens for a peer class `S` (declared final, so that its
// Next and Length are called directly): `position` is the offset of the
// next token, which the peer sets to 0 in Reset.
template <typename S>
std::size_t FillTokens(S &scanner, std::size_t &position, unsigned char *codes,
                       std::size_t *offsets, std::size_t *lengths, std::size_t capacity) {
    std::size_t n = 0;
    for (; n < capacity; ++n) {
        const int code = scanner.Next();
        if (code == 0) break;  // TOKEN_END
        const auto length = static_cast<std::size_t>(scanner.Length());
        codes[n] = static_cast<unsigned char>(code);
        if (offsets != nullptr) offsets[n] = position;
        if (lengths != nullptr) lengths[n] = length;
        position += length;
    }
    return n;
}

// How a flex peer gets its text: whole, copied into one buffer up front
// (yy_scan_bytes), or through YY_INPUT in reads of at most 8,192 bytes into
// a 16,384-byte buffer, as the library's engine reads it.
enum class Input { kWhole, kChunked };

// flex's own generated scanner: default compression (-Cem) and full tables (-Cf).
std::unique_ptr<Peer> MakeFlexCem(Input input = Input::kWhole);
std::unique_ptr<Peer> MakeFlexFull(Input input = Input::kWhole);

// An re2c scanner written from the same rules (re2c_peer.re); it copies the
// text once, as the library does, and scans the copy in place.  Null when
// the build found no re2c.
std::unique_ptr<Peer> MakeRe2c();

}  // namespace peers

#endif
