// SPDX-License-Identifier: MIT
// The library's and a peer's tokens on the per-token and batch roads, compared.
#include "token_agreement.h"

#include <cstdio>

#include <cstring>
#include <sstream>
#include <vector>

#include "host_roads.h"
#include "support/escape.h"

namespace agreement {

namespace {

// Gathers token lists from the library and a peer, one by one and in batches, and describes the
// first place where two lists part. CompareTokenRoads takes the library's per-token list as the
// reference: it is held against the peer's tokens, then against the length of the scanned text,
// then against the library's batches and the peer's batches, and the first failure ends the
// comparison. TimedRoadsAgree runs this for each peer and also compares the totals that the timed
// functions count. Per-token offsets are summed from lengths, while batches report their own.
struct Token {
    int code;
    std::size_t offset, length;
};

// A road's tokens, or what went wrong while they were gathered.
struct Tokens {
    std::vector<Token> list;
    std::string problem;
};

// A null token stands for a list that ran out before the other one.
std::string Describe(const std::string &text, const Token *token) {
    if (token == nullptr) return "no token (the end)";
    std::ostringstream out;
    out << formulalex_token_name(token->code) << " \""
        << escape::EscapePrefix(text.data() + token->offset, token->length) << "\" ("
        << token->length << " bytes at " << token->offset << ")";
    return out.str();
}

// The scanned text ends at its first NUL.
std::size_t ScannedLength(const std::string &text) { return std::strlen(text.c_str()); }

// Each token's text must be the bytes of `text` at its offset.
void CheckBytes(const std::string &text, const char *bytes, Tokens &tokens) {
    // The caller must have appended the token already: back() needs a non-empty list, and the
    // message below numbers the token by size() - 1.
    const Token &token = tokens.list.back();
    // Only the first problem is kept, so the message names the earliest bad token.
    if (!tokens.problem.empty()) return;
    // The bounds come first so that memcmp stays inside `text`: offset 8 with length 4 in a
    // 10-byte text gives 12 and is reported without reading.
    if (token.offset + token.length > text.size() ||
        std::memcmp(bytes, text.data() + token.offset, token.length) != 0)
        tokens.problem = "the text of token " + std::to_string(tokens.list.size() - 1) +
                         " is not the text's bytes at its offset";
}

Tokens LibraryTokens(const host::Library &library, const std::string &text) {
    Tokens tokens;
    void *lexer = library.LexInit();
    library.SetLexString(lexer, text.c_str());
    std::size_t offset = 0;
    for (int code; (code = library.YYLex(lexer)) != TOKEN_END;) {
        const auto length = static_cast<std::size_t>(library.YYLeng(lexer));
        tokens.list.push_back({code, offset, length});
        // The bytes are compared while the token is current, before the next YYLex call moves on.
        CheckBytes(text, library.YYText(lexer), tokens);
        offset += length;
    }
    library.LexUninit(lexer);
    return tokens;
}

Tokens PeerTokens(const std::string &text, peers::Peer &peer) {
    Tokens tokens;
    // Null keywords match the library's road, which loads no lists, so names get the same code on
    // both sides.
    peer.Reset(text, 0, nullptr);
    std::size_t offset = 0;
    for (int code; (code = peer.Next()) != TOKEN_END;) {
        const auto length = static_cast<std::size_t>(peer.Length());
        tokens.list.push_back({code, offset, length});
        CheckBytes(text, peer.Text(), tokens);
        offset += length;
    }
    return tokens;
}

// The tokens of one batch road: `next` fills the batch and returns the count.
template <typename Next>
Tokens BatchTokens(std::size_t capacity, Next next) {
    Tokens tokens;
    roads::Batch batch(capacity);
    // Only a count of 0 ends the road; a partly filled batch is followed by another call.
    for (std::size_t n; (n = next(batch)) > 0;) {
        // Checked before the arrays are read, since a larger count would index past their
        // capacity.
        if (n > capacity) {
            tokens.problem = "a batch of " + std::to_string(n) + " tokens for a capacity of " +
                             std::to_string(capacity);
            break;
        }
        for (std::size_t i = 0; i < n; ++i)
            tokens.list.push_back({batch.codes[i], batch.offsets[i], batch.lengths[i]});
    }
    return tokens;
}

// Empty when `b` is `a`; otherwise the first difference.
std::string FirstDifference(const std::string &text, const char *name_a, const Tokens &a,
                            const char *name_b, const Tokens &b) {
    // A recorded problem outranks the lists, which may have been cut short by it.
    if (!a.problem.empty()) return std::string(name_a) + ": " + a.problem;
    if (!b.problem.empty()) return std::string(name_b) + ": " + b.problem;
    // Runs to the longer length so that surplus tokens count as a difference: with 5 tokens
    // against 3, index 3 compares a token with null.
    const std::size_t n = a.list.size() > b.list.size() ? a.list.size() : b.list.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Token *x = i < a.list.size() ? &a.list[i] : nullptr;
        const Token *y = i < b.list.size() ? &b.list[i] : nullptr;
        if (x != nullptr && y != nullptr && x->code == y->code && x->offset == y->offset &&
            x->length == y->length)
            continue;
        std::ostringstream out;
        out << "token " << i << ": " << name_a << " " << Describe(text, x) << ", " << name_b << " "
            << Describe(text, y);
        return out.str();
    }
    return {};
}

}  // namespace

std::string CompareTokenRoads(const host::Library &library, const std::string &text,
                              peers::Peer &peer, std::size_t capacity) {
    const Tokens reference = LibraryTokens(library, text);
    std::string difference =
        FirstDifference(text, "library", reference, "peer", PeerTokens(text, peer));
    if (!difference.empty()) return difference;
    // The tokens tile the scanned text.
    std::size_t end = 0;
    for (const Token &token : reference.list) {
        if (token.offset != end)
            return "the library's tokens leave a gap at byte " + std::to_string(end);
        end += token.length;
    }
    // Catches a scan that stops early. The length runs to the first NUL, so a 4-byte text with a
    // NUL at offset 2 needs 2 bytes covered.
    if (end != ScannedLength(text))
        return "the tokens cover " + std::to_string(end) + " of " +
               std::to_string(ScannedLength(text)) + " bytes";

    formulalex_scanner *scanner = library.create();
    if (scanner == nullptr) return "formulalex_create failed";
    // This entry point takes a length, so the text is cut at its first NUL here to match what
    // SetLexString sees.
    library.set_text(scanner, text.c_str(), ScannedLength(text));
    difference = FirstDifference(text, "library", reference, "library's batches",
                                 BatchTokens(capacity, [&library, scanner](roads::Batch &batch) {
                                     return library.next_tokens(
                                         scanner, batch.codes.data(), batch.offsets.data(),
                                         batch.lengths.data(), batch.capacity());
                                 }));
    // Destroyed before the result is looked at, so the scanner is freed whether or not the batches
    // agree.
    library.destroy(scanner);
    if (!difference.empty()) return difference;
    // PeerTokens left the peer at the end of the text; the reset takes it back to the start for
    // the batches.
    peer.Reset(text, 0, nullptr);
    return FirstDifference(text, "library", reference, "peer's batches",
                           BatchTokens(capacity, [&peer](roads::Batch &batch) {
                               return peer.NextTokens(batch.codes.data(), batch.offsets.data(),
                                                      batch.lengths.data(), batch.capacity());
                           }));
}

bool TimedRoadsAgree(const host::Library &library, formulalex_scanner *scanner,
                     const std::string &text_name, const std::string &text,
                     const std::vector<TimedPeer> &peers, roads::Batch &batch) {
    const roads::Tally expected = roads::HostTokenize(library, text);
    // Totals alone would miss two roads that split the same bytes differently into equally many
    // tokens; CompareTokenRoads covers that.
    auto same = [&expected](const roads::Tally &t) {
        return t.tokens == expected.tokens && t.bytes == expected.bytes;
    };
    bool agree = true;
    bool counts = same(roads::HostBatches(library, scanner, text, batch));
    for (const TimedPeer &p : peers) {
        const std::string difference =
            CompareTokenRoads(library, text, *p.scanner, batch.capacity());
        if (!difference.empty()) {
            std::fprintf(stderr, "DISAGREEMENT %s / %s: %s\n", p.name, text_name.c_str(),
                         difference.c_str());
            // The loop goes on, so one run reports the difference of every peer that has one.
            agree = false;
        }
        // `&=` evaluates its right side even when `counts` is already false, so later peers are
        // still run; within one peer, a per-token mismatch skips its batches.
        counts &= same(roads::PeerTokenize(text, *p.scanner)) &&
                  same(roads::PeerBatches(text, *p.scanner, batch));
    }
    if (!counts) {
        std::fprintf(stderr, "DISAGREEMENT %s: a timed road counts other tokens\n",
                     text_name.c_str());
        agree = false;
    }
    return agree;
}

}  // namespace agreement
