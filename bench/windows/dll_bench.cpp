// SPDX-License-Identifier: MIT
// Throughput of formulalex.dll on Windows (run under wine in a cross build)
// as a host meets it: the DLL loaded with LoadLibrary, its entry points
// looked up with GetProcAddress, against the reference scanners compiled
// for the same target into this program.  The token roads of host_roads.h,
// per token and in batches, on the benchmark corpora and the host's 4 MB
// texts; every peer first proved to give the library's tokens on both roads.
// Google Benchmark has no Windows build here, so this program times its own
// rounds: nine, each of about 50 ms per contender, the contenders of a text
// and road interleaved in every round (in an order that turns from round to
// round), and the median round of each.
//
//   dll_bench [PATH-TO-formulalex.dll]
//
// Prints Markdown: the ratios of each road, the targets, and what the C
// runtime's realloc costs a huge token.  Exit status 1 when the DLL cannot
// be loaded or a peer disagrees.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host_library.h"
#include "host_roads.h"
#include "support/formula_generator.h"
#include "support/peers/peer.h"
#include "targets.h"
#include "token_agreement.h"

namespace {

using clock_type = std::chrono::steady_clock;

template <typename T>
inline void Use(const T &value) {
    asm volatile("" : : "r,m"(value) : "memory");
}

struct Peer {
    const char *name;
    std::unique_ptr<peers::Peer> scanner;
};

struct Contender {
    Contender(std::string name_, std::function<roads::Tally()> run_)
        : name(std::move(name_)), run(std::move(run_)) {}
    std::string name;  // "library" or the peer's
    std::function<roads::Tally()> run;
    int passes = 1;
    std::vector<double> rates;  // bytes per second, one per round
};

double Seconds(const Contender &c) {
    const auto start = clock_type::now();
    for (int i = 0; i < c.passes; ++i) Use(c.run());
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// Bytes per second of each contender: enough passes for a round of about
// 50 ms each, then nine rounds with every contender once per round, the
// order turned by one each round; the median of each one's nine.
std::map<std::string, double> Interleaved(std::vector<Contender> &contenders, std::size_t bytes) {
    for (Contender &c : contenders)
        while (Seconds(c) < 0.05 && c.passes < (1 << 20)) c.passes *= 2;
    const std::size_t n = contenders.size();
    for (std::size_t round = 0; round < 9; ++round)
        for (std::size_t k = 0; k < n; ++k) {
            Contender &c = contenders[(round + k) % n];
            c.rates.push_back(static_cast<double>(bytes) * c.passes / Seconds(c));
        }
    std::map<std::string, double> medians;
    for (Contender &c : contenders) {
        std::nth_element(c.rates.begin(), c.rates.begin() + 4, c.rates.end());
        medians[c.name] = c.rates[4];
    }
    return medians;
}

// What the C runtime's realloc costs a token that grows the scanner's buffer
// from its first 16 KiB to 2 MiB, doubling and touching the bytes each step
// adds, as the scanner does for a token of 1 MiB: milliseconds, the median of
// nine rounds of ten.
double GrowthMilliseconds() {
    std::vector<double> times;
    for (int round = 0; round < 9; ++round) {
        const auto start = clock_type::now();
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
        times.push_back(
            std::chrono::duration<double, std::milli>(clock_type::now() - start).count() / 10);
    }
    std::nth_element(times.begin(), times.begin() + 4, times.end());
    return times[4];
}

}  // namespace

int main(int argc, char **argv) {
    host::Library library;
    std::string error;
    if (!host::Load(argc > 1 ? argv[1] : "", library, error)) {
        std::fprintf(stderr, "dll_bench: %s\n", error.c_str());
        return 1;
    }
    std::vector<Peer> peer_list;
    peer_list.push_back({"flex-Cem", peers::MakeFlexCem()});
    peer_list.push_back({"flex-Cf", peers::MakeFlexFull()});
    if (auto re2c = peers::MakeRe2c()) peer_list.push_back({"re2c", std::move(re2c)});

    std::vector<corpus::Text> corpora = corpus::Suite({1 << 20}, 1 << 20);
    for (corpus::Text &text : corpus::HostSuite(4 << 20)) corpora.push_back(std::move(text));

    // Agreement first: nothing is timed if a peer gives other tokens, or a
    // timed road another count.
    bool agree = true;
    roads::Batch batch(roads::kBatchCapacity);
    formulalex_scanner *scanner = library.create();
    std::vector<agreement::TimedPeer> timed;
    for (Peer &p : peer_list) timed.push_back({p.name, p.scanner.get()});
    for (const corpus::Text &text : corpora) {
        agree &= agreement::TimedRoadsAgree(library, scanner, text.name, text.bytes, timed, batch);
    }
    if (!agree) {
        std::fprintf(stderr, "a peer disagrees with the library: nothing is timed\n");
        return 1;
    }

    std::printf("| road | corpus | library MB/s |");
    for (const Peer &p : peer_list) std::printf(" ÷ %s |", p.name);
    std::printf("\n|---|---|---:|");
    for (std::size_t i = 0; i < peer_list.size(); ++i) std::printf("---:|");
    std::printf("\n");
    std::map<std::string, double> rate;  // "road/corpus/contender": bytes per second
    double huge_comment_ms = 0;
    for (const char *road : {"tokenizer", "batches"}) {
        const bool batches = std::strcmp(road, "batches") == 0;
        for (const corpus::Text &text : corpora) {
            const std::string &bytes = text.bytes;
            std::vector<Contender> contenders;
            if (batches)
                contenders.emplace_back(
                    "library", [&] { return roads::HostBatches(library, scanner, bytes, batch); });
            else
                contenders.emplace_back("library",
                                        [&] { return roads::HostTokenize(library, bytes); });
            for (Peer &p : peer_list) {
                peers::Peer &peer = *p.scanner;
                if (batches)
                    contenders.emplace_back(p.name, [&bytes, &peer, &batch] {
                        return roads::PeerBatches(bytes, peer, batch);
                    });
                else
                    contenders.emplace_back(
                        p.name, [&bytes, &peer] { return roads::PeerTokenize(bytes, peer); });
            }
            const std::map<std::string, double> medians = Interleaved(contenders, bytes.size());
            const std::string base = std::string(road) + "/" + text.name + "/";
            for (const auto &[name, value] : medians) rate[base + name] = value;
            const double lib = medians.at("library");
            std::printf("| %s | %s | %.0f |", road, text.name.c_str(), lib / 1e6);
            for (const Peer &p : peer_list) std::printf(" %.2f |", lib / medians.at(p.name));
            std::printf("\n");
            std::fflush(stdout);
            if (!batches && text.name == "huge_comment/1MB")
                huge_comment_ms = 1e3 * static_cast<double>(bytes.size()) / lib;
        }
    }
    library.destroy(scanner);

    std::printf("\n| road | corpus | ÷ peer | reached | target | |\n|---|---|---|---:|---:|---|\n");
    for (const targets::Target &t : targets::kHost) {
        const std::string base = std::string(t.road) + "/" + t.corpus + "/";
        const auto lib = rate.find(base + "library"), peer = rate.find(base + t.peer);
        std::printf("| %s | %s | %s | ", t.road, t.corpus, t.peer);
        if (lib == rate.end() || peer == rate.end()) {
            std::printf("– | %.1f | not measured |\n", t.at_least);
            continue;
        }
        const double ratio = lib->second / peer->second;
        std::printf("%.2f | %.1f | %s |\n", ratio, t.at_least,
                    ratio >= t.at_least ? "met" : "**not met**");
    }
    std::printf(
        "\nOne scan of huge_comment/1MB by the library, per token: %.2f ms, of which growing a\n"
        "buffer from 16 KiB to 2 MiB with the C runtime's realloc, as the scanner\n"
        "does for that token, takes %.2f ms alone.\n",
        huge_comment_ms, GrowthMilliseconds());
    return 0;
}
