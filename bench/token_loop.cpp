// SPDX-License-Identifier: MIT
// One token road alone, for counting instructions and mispredicted branches
// per token (the timed benchmarks run many other things in the same
// process).  Pulls every token of the 4 MB mixed corpus ROUNDS times (1 by
// default) through the library loaded as a host loads it, or through a
// peer, per token or in batches of 1,024:
//
//   token_loop tokens|batches library|re2c|flex-Cf|flex-Cem [ROUNDS]
//
// and prints the number of tokens pulled, to divide the counts by.  Each
// road is one function that callgrind can be told to count alone, callees
// included (bench/run.sh does):
//
//   valgrind --tool=callgrind --branch-sim=yes --collect-atstart=no
//       --toggle-collect='roads::HostTokenize*' build-bench/bench/token_loop tokens library
//
// and roads::HostBatches, roads::PeerTokenize, roads::PeerBatches for the
// others.  Under perf stat the whole process counts: bench/run.sh takes the
// counts of 0 rounds from those of ROUNDS rounds.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "agreement.h"
#include "host_roads.h"
#include "support/formula_generator.h"

int main(int argc, char **argv) {
    if (argc < 3 || (std::strcmp(argv[1], "tokens") != 0 && std::strcmp(argv[1], "batches") != 0)) {
        std::fprintf(stderr,
                     "usage: token_loop tokens|batches library|re2c|flex-Cf|flex-Cem [ROUNDS]\n");
        return 2;
    }
    const bool batches = std::strcmp(argv[1], "batches") == 0;
    const std::string which = argv[2];
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 1;
    host::Library library;
    std::string error;
    if (!host::Load(FORMULALEX_LIBRARY_PATH, library, error)) {
        std::fprintf(stderr, "token_loop: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<peers::Peer> peer;
    if (which != "library") {
        for (agreement::NamedPeer &named : agreement::AllPeers())
            if (named.name == which) peer = std::move(named.scanner);
        if (peer == nullptr) {
            std::fprintf(stderr, "token_loop: this build has no peer %s\n", which.c_str());
            return 1;
        }
    }
    const std::string text = corpus::HostSuite(4 << 20).front().bytes;
    roads::Batch batch(roads::kBatchCapacity);
    formulalex_scanner *scanner = library.create();
    std::size_t tokens = 0;
    for (int round = 0; round < rounds; ++round) {
        const roads::Tally tally =
            batches
                ? (peer ? roads::PeerBatches(text, *peer, batch)
                        : roads::HostBatches(library, scanner, text, batch))
                : (peer ? roads::PeerTokenize(text, *peer) : roads::HostTokenize(library, text));
        tokens += tally.tokens;
    }
    library.destroy(scanner);
    std::printf("%zu tokens\n", tokens);
    return 0;
}
