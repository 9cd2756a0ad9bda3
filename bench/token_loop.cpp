// SPDX-License-Identifier: MIT
// The tokenizer road alone, for counting instructions and mispredicted
// branches per token with callgrind (the timed benchmarks run many other
// things in the same process).  Pulls every token of the 1 MB realistic
// corpus twenty times through the library or a peer, in one function that
// callgrind can be told to count alone:
//
//   valgrind --tool=callgrind --branch-sim=yes --collect-atstart=no
//       --toggle-collect='roads::LibraryTokenize*' build/bench/token_loop library
//
// and the same with --toggle-collect='roads::PeerTokenize*' and re2c,
// flex-Cf or flex-Cem in place of library (one command line each).
//
// It prints the number of tokens pulled, to divide the counts by.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "roads.h"
#include "support/formula_generator.h"

int main(int argc, char **argv) {
    const char *which = argc > 1 ? argv[1] : "library";
    std::unique_ptr<peers::Scanner> peer;
    if (std::strcmp(which, "re2c") == 0) peer = peers::MakeRe2c();
    else if (std::strcmp(which, "flex-Cf") == 0) peer = peers::MakeFlexFull();
    else if (std::strcmp(which, "flex-Cem") == 0) peer = peers::MakeFlexCem();
    else if (std::strcmp(which, "library") != 0) {
        std::fprintf(stderr, "usage: token_loop [library|re2c|flex-Cf|flex-Cem]\n");
        return 2;
    }
    if (std::strcmp(which, "library") != 0 && peer == nullptr) {
        std::fprintf(stderr, "token_loop: this build has no %s peer\n", which);
        return 1;
    }
    const std::string text = corpus::Realistic(1 << 20);
    std::size_t tokens = 0;
    for (int round = 0; round < 20; ++round)
        tokens += (peer ? roads::PeerTokenize(text, *peer) : roads::LibraryTokenize(text)).tokens;
    std::printf("%zu tokens\n", tokens);
    return 0;
}
