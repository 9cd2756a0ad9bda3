// SPDX-License-Identifier: MIT
// The roads a host takes through a scanner to get every token of a text,
// written once for the library (through the entry points it looked up,
// host_library.h) and once for a peer (compiled into the program), so that
// the benchmarks time the same work on both sides:
//
// - per token: the text handed over, then the code and the length of every
//   token, one call each (through the looked-up pointers for the library,
//   direct calls in the peer's own code for a peer, as a host that has a
//   scanner compiled in calls it);
// - in batches: the text handed over, then the tokens' codes, offsets and
//   lengths into the caller's arrays, `capacity` tokens at a time.
//
// Native and Windows drivers share these.
#ifndef FORMULALEX_BENCH_HOST_ROADS_H
#define FORMULALEX_BENCH_HOST_ROADS_H

#include <cstddef>
#include <string>
#include <vector>

#include "host_library.h"
#include "support/peers/peer.h"

namespace roads {

struct Tally {
    std::size_t tokens = 0;
    std::size_t bytes = 0;
};

// The caller's arrays of the batch road, `capacity` entries each.
struct Batch {
    explicit Batch(std::size_t capacity) : codes(capacity), offsets(capacity), lengths(capacity) {}
    std::vector<unsigned char> codes;
    std::vector<std::size_t> offsets, lengths;
    std::size_t capacity() const { return codes.size(); }
};

// The capacity the benchmarks' batch road uses on both sides.
constexpr std::size_t kBatchCapacity = 1024;

// LexInit, SetLexString, YYLex and YYLeng until TOKEN_END, LexUninit.
Tally HostTokenize(const host::Library &library, const std::string &text);
// The peer's Reset, then its CountTokens: Next and Length until TOKEN_END.
Tally PeerTokenize(const std::string &text, peers::Peer &peer);

// formulalex_set_text of the text up to its first NUL on `scanner` (made
// once by the caller, as a host keeps one), then formulalex_next_tokens into
// `batch` until it gives 0.
Tally HostBatches(const host::Library &library, formulalex_scanner *scanner,
                  const std::string &text, Batch &batch);
// The peer's Reset, then NextTokens into `batch` until it gives 0.
Tally PeerBatches(const std::string &text, peers::Peer &peer, Batch &batch);

}  // namespace roads

#endif
