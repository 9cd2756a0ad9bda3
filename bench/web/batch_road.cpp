// SPDX-License-Identifier: MIT
// The native side of the web benchmark (bench/web/run.sh): the mixed 4 MB
// corpus, and the library's batch road over it, to compare the WebAssembly
// module with.
//
//   web_batch_road write FILE        writes the corpus
//   web_batch_road time FILE ROUNDS  scans it ROUNDS times through
//                                    formulalex_next_tokens and prints, as
//                                    JSON, the tokens, a hash of their codes
//                                    and offsets, and each round's seconds
//
// The keyword lists are the realistic corpus's (corpus::FunctionWords,
// SeriesWords); the package is given the same.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "formulalex.h"
#include "support/formula_generator.h"

namespace {

// Realistic formulas with GBK and UTF-8 names, then the adversarial texts.
std::string MixedCorpus() {
    return corpus::Realistic(std::size_t{3} << 20) + corpus::HighBytes(std::size_t{256} << 10) +
           corpus::OneByteTokens(std::size_t{512} << 10) +
           corpus::HugeComment(std::size_t{256} << 10);
}

// FNV-1a over each token's code and offset, as bench/web/throughput.js
// computes it.
struct Hash {
    std::uint32_t value = 2166136261u;
    void Add(std::uint32_t word) {
        for (int i = 0; i < 4; ++i) {
            value ^= (word >> (8 * i)) & 0xFF;
            value *= 16777619u;
        }
    }
};

}  // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "write") == 0) {
        const std::string text = MixedCorpus();
        std::ofstream out(argv[2], std::ios::binary);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        return out ? 0 : 1;
    }
    if (argc != 4 || std::strcmp(argv[1], "time") != 0) {
        std::fprintf(stderr, "usage: web_batch_road write FILE | time FILE ROUNDS\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int rounds = std::atoi(argv[3]);
    formulalex_scanner *s = formulalex_create();
    formulalex_set_keywords(s, 0, corpus::FunctionWords(), FORMULALEX_WORDS_UPPER_CASED);
    formulalex_set_keywords(s, 1, corpus::SeriesWords(), FORMULALEX_WORDS_UPPER_CASED);
    static unsigned char codes[8192];
    static std::size_t offsets[8192];
    std::size_t tokens = 0;
    Hash hash;
    std::printf("{\"bytes\":%zu,\"seconds\":[", text.size());
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        formulalex_set_text(s, text.data(), text.size());
        std::size_t n, count = 0;
        while ((n = formulalex_next_tokens(s, codes, offsets, nullptr, 8192)) > 0) {
            count += n;
            if (round == 0)
                for (std::size_t i = 0; i < n; ++i) {
                    hash.Add(codes[i]);
                    hash.Add(static_cast<std::uint32_t>(offsets[i]));
                }
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        tokens = count;
        std::printf("%s%.6f", round ? "," : "", took.count());
    }
    std::printf("],\"tokens\":%zu,\"hash\":%u,\"keywords1\":\"%s\",\"keywords2\":\"%s\"}\n", tokens,
                hash.value, corpus::FunctionWords(), corpus::SeriesWords());
    formulalex_destroy(s);
    return 0;
}
