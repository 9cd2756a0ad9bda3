// SPDX-License-Identifier: MIT
// The agreement of the token roads (host_roads.h), which must hold before
// any of them is timed: the library's tokens through its per-token entry
// points, the library's batches, and every peer's tokens one by one and in
// batches are the same tokens (code, offset, length, bytes).  Native and
// Windows drivers share it.
#ifndef FORMULALEX_BENCH_TOKEN_AGREEMENT_H
#define FORMULALEX_BENCH_TOKEN_AGREEMENT_H

#include <cstddef>
#include <string>
#include <vector>

#include "host_library.h"
#include "host_roads.h"
#include "support/peers/peer.h"

namespace agreement {

// Empty when the library's tokens of `text` through LexInit, SetLexString,
// YYLex, YYText and YYLeng are the peer's (from INITIAL, no keywords), and
// when the library's formulalex_next_tokens and the peer's NextTokens, each
// at `capacity` tokens a call, give those same tokens; otherwise where and
// how the first two roads differ.
std::string CompareTokenRoads(const host::Library &library, const std::string &text,
                              peers::Peer &peer, std::size_t capacity);

// A peer of the timed roads and the name its differences are told by.
struct TimedPeer {
    const char *name;
    peers::Peer *scanner;
};

// Whether the timed roads agree on `text` (named `text_name`): each peer's
// tokens are the library's one by one and in batches of `batch`'s capacity
// (CompareTokenRoads), and every road, the library's batches through
// `scanner` and each peer's, counts the tokens and bytes the library's
// per-token road counts.  Each difference is a line on standard error.
bool TimedRoadsAgree(const host::Library &library, formulalex_scanner *scanner,
                     const std::string &text_name, const std::string &text,
                     const std::vector<TimedPeer> &peers, roads::Batch &batch);

}  // namespace agreement

#endif
