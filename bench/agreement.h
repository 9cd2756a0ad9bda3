// SPDX-License-Identifier: MIT
// The check that must pass before anything is timed: the library and every
// peer give the same tokens (code, length and bytes) for the same text.  A
// speed ratio against a peer that tokenizes differently means nothing.
#ifndef FORMULALEX_BENCH_AGREEMENT_H
#define FORMULALEX_BENCH_AGREEMENT_H

#include <memory>
#include <string>
#include <vector>

#include "host_library.h"
#include "support/peers/peer.h"
#include "token_agreement.h"

namespace agreement {

struct NamedPeer {
    std::string name;  // "flex-Cem", "flex-Cem-chunked", ...
    std::unique_ptr<peers::Peer> scanner;
    // Reads its text in 8,192-byte chunks: it rescans a token from its
    // first byte at every read, so a text of one huge token takes it
    // seconds.  Such peers are timed on the per-token road of the
    // benchmarks' own corpora only.
    bool chunked = false;
};

// Every peer this build has: flex -Cem and -Cf, each with the whole text in
// one buffer and reading in 8,192-byte chunks, and re2c when it was found.
std::vector<NamedPeer> AllPeers();

// Editor road: Lex over the whole of `text` in a stand-in editor, from
// `initial_style`, with the two keyword lists, against the styles that the
// peer's tokens give each byte (same start condition, same keywords).
std::string CompareEditor(const std::string &text, int initial_style, const char *words0,
                          const char *words1, peers::Peer &peer);

// Lexilla-protocol road: the library's lexer object styling the whole of
// `text` in a test document from style 0, against the peer's styles (from
// INITIAL, same keywords).  For texts without a NUL, which that lexer styles
// and goes past.
std::string CompareLexilla(const std::string &text, const char *words0, const char *words1,
                           peers::Peer &peer);

// Runs the comparisons over every text against each of `peers` (the token
// roads of token_agreement.h through `library` at each of the batch
// `capacities`; the editor road from INITIAL, inside a comment and inside a
// string; the Lexilla road for texts without a NUL), printing one line per
// difference to stderr.  True when everything agrees.
bool CheckAll(const host::Library &library,
              const std::vector<std::pair<std::string, const std::string *>> &texts,
              const std::vector<std::size_t> &capacities, std::vector<NamedPeer> &peers);

}  // namespace agreement

#endif
