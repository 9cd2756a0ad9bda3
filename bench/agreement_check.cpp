// SPDX-License-Identifier: MIT
// The agreement check at small sizes, run by CTest: every peer gives the
// library's tokens on every corpus, on the token roads (the library loaded
// as a host loads it, its tokens one by one and in batches of several
// sizes, against the peer's one by one and in batches) and the editor road
// (from INITIAL, inside a comment and inside a string).  The benchmark
// program runs the same check at full size before it times anything.
#include <cstdio>

#include "agreement.h"
#include "support/formula_generator.h"

int main() {
    host::Library library;
    std::string error;
    if (!host::Load(FORMULALEX_LIBRARY_PATH, library, error)) {
        std::fprintf(stderr, "agreement_check: %s\n", error.c_str());
        return 1;
    }
    std::vector<corpus::Text> suite = corpus::Suite({1024, 64 * 1024}, 64 * 1024);
    suite.push_back({"mixed/64KB", corpus::Mixed(64 * 1024)});
    suite.push_back({"dense/64KB", corpus::Dense(64 * 1024)});
    std::vector<std::pair<std::string, const std::string *>> texts;
    for (const corpus::Text &text : suite) texts.push_back({text.name, &text.bytes});
    // Edge texts: empty, one byte, tokens across the 8,192-byte reads.
    static const std::string edges[] = {
        "", "A", "{", "'", std::string(8191, 'x') + "COLORRED 1", std::string(20000, '9') + "abc"};
    for (const std::string &edge : edges) texts.push_back({"edge", &edge});
    // Every kind of token across the boundaries of the 8,192-byte reads:
    // a mixed text shifted by 0 to 40 bytes, so that each token begins at
    // many offsets from a boundary.
    const std::string mixed = corpus::Realistic(6000) + corpus::HighBytes(3000) +
                              corpus::HugeComment(10000) + corpus::OneByteTokens(2000) +
                              corpus::Mixed(7000) + corpus::Dense(5000) + corpus::Realistic(9000);
    std::vector<std::string> shifted;
    for (std::size_t shift = 0; shift <= 40; shift += 3)
        shifted.push_back(std::string(shift, ' ') + mixed);
    for (const std::string &text : shifted) texts.push_back({"shifted", &text});
    // Batches of one token, of a few (a batch ends inside every kind of
    // run), and of the benchmarks' size.
    std::vector<agreement::NamedPeer> peers = agreement::AllPeers();
    const bool agree = agreement::CheckAll(library, texts, {1, 7, 1024}, peers);
    std::printf("%s: %zu texts, %zu peers\n", agree ? "all peers agree" : "DISAGREEMENT",
                texts.size(), peers.size());
    return agree ? 0 : 1;
}
