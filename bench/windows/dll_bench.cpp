// SPDX-License-Identifier: MIT
// Throughput of formulalex.dll on Windows (run under wine in a cross build),
// against the reference scanners compiled for the same target: the exported
// tokenizer road, token by token, on the benchmark corpora.  Google Benchmark
// has no Windows build here, so this program times its own rounds: the
// median of nine, each long enough to last about 50 ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formulalex.h"
#include "support/formula_generator.h"
#include "support/peers/peer.h"

namespace {

template <typename T>
inline void Use(const T &value) {
    asm volatile("" : : "r,m"(value) : "memory");
}

std::size_t LibraryTokenize(const std::string &text) {
    std::size_t bytes = 0;
    void *lexer = LexInit();
    SetLexString(lexer, text.c_str());
    while (YYLex(lexer) != TOKEN_END) {
        Use(YYText(lexer));
        bytes += static_cast<std::size_t>(YYLeng(lexer));
    }
    LexUninit(lexer);
    return bytes;
}

std::size_t PeerTokenize(const std::string &text, peers::Scanner &peer) {
    std::size_t bytes = 0;
    peer.Reset(text, 0, nullptr);
    while (peer.Next() != TOKEN_END) {
        Use(peer.Text());
        bytes += static_cast<std::size_t>(peer.Length());
    }
    return bytes;
}

// Bytes per second: the median of nine rounds.
double Throughput(const std::string &text, const std::function<std::size_t()> &scan) {
    using clock = std::chrono::steady_clock;
    int repeat = 1;
    for (;;) {  // enough passes for a round of about 50 ms
        const auto start = clock::now();
        for (int i = 0; i < repeat; ++i) Use(scan());
        if (clock::now() - start > std::chrono::milliseconds(50) || repeat > (1 << 20)) break;
        repeat *= 2;
    }
    std::vector<double> rates;
    for (int round = 0; round < 9; ++round) {
        const auto start = clock::now();
        for (int i = 0; i < repeat; ++i) Use(scan());
        const double seconds = std::chrono::duration<double>(clock::now() - start).count();
        rates.push_back(static_cast<double>(text.size()) * repeat / seconds);
    }
    std::nth_element(rates.begin(), rates.begin() + 4, rates.end());
    return rates[4];
}

// What the C runtime's realloc costs a token that grows the scanner's buffer
// from its first 16 KiB to 2 MiB, doubling and touching the bytes each step
// adds, as the scanner does for a token of 1 MiB: milliseconds, the median of
// nine rounds of ten.
double GrowthMilliseconds() {
    using clock = std::chrono::steady_clock;
    std::vector<double> times;
    for (int round = 0; round < 9; ++round) {
        const auto start = clock::now();
        for (int i = 0; i < 10; ++i) {
            std::size_t used = 16384;
            char *p = static_cast<char *>(std::malloc(used + 2));
            std::memset(p, 'x', used);
            for (std::size_t size = 2 * used; size <= (2u << 20) && p != nullptr; size *= 2) {
                char *grown = static_cast<char *>(std::realloc(p, size + 2));
                if (grown == nullptr) break;
                p = grown;
                std::memset(p + used, 'x', size - used);
                used = size;
            }
            Use(p[used / 2]);
            std::free(p);
        }
        times.push_back(std::chrono::duration<double, std::milli>(clock::now() - start).count() /
                        10);
    }
    std::nth_element(times.begin(), times.begin() + 4, times.end());
    return times[4];
}

}  // namespace

int main() {
    struct Peer {
        const char *name;
        std::unique_ptr<peers::Scanner> scanner;
    };
    std::vector<Peer> peer_list;
    peer_list.push_back({"flex -Cem", peers::MakeFlexCem()});
    peer_list.push_back({"flex -Cf", peers::MakeFlexFull()});
    if (auto re2c = peers::MakeRe2c()) peer_list.push_back({"re2c", std::move(re2c)});

    std::printf("| corpus | library MB/s |");
    for (const Peer &p : peer_list) std::printf(" ÷ %s |", p.name);
    std::printf("\n|---|---:|");
    for (std::size_t i = 0; i < peer_list.size(); ++i) std::printf("---:|");
    std::printf("\n");
    double huge_comment_ms = 0;
    for (const corpus::Text &text : corpus::Suite({1 << 20, 16 << 20}, 1 << 20)) {
        const double library = Throughput(text.bytes, [&] { return LibraryTokenize(text.bytes); });
        std::printf("| %s | %.0f |", text.name.c_str(), library / 1e6);
        for (Peer &p : peer_list) {
            const double peer =
                Throughput(text.bytes, [&] { return PeerTokenize(text.bytes, *p.scanner); });
            std::printf(" %.2f |", library / peer);
        }
        std::printf("\n");
        std::fflush(stdout);
        if (text.name == "huge_comment/1MB")
            huge_comment_ms = 1e3 * static_cast<double>(text.bytes.size()) / library;
    }
    std::printf(
        "\nOne scan of huge_comment/1MB by the library: %.2f ms, of which growing a\n"
        "buffer from 16 KiB to 2 MiB with the C runtime's realloc, as the scanner\n"
        "does for that token, takes %.2f ms alone.\n",
        huge_comment_ms, GrowthMilliseconds());
    return 0;
}
