// SPDX-License-Identifier: MIT
// The token roads as a host measures them, the figures bench/run.sh puts
// first in docs/performance.md:
//
// - the library loaded by its path and called through the pointers dlsym
//   gave (host_library.h), the peers compiled into this program;
// - on the 4 MB texts of a host: the dense formulas, the mixed corpus and
//   one brace comment (corpus::HostSuite);
// - per token (YYLex and YYLeng) against re2c, flex -Cf and flex -Cem, and
//   in batches of 1,024 (formulalex_next_tokens) against the peers filling
//   the same three arrays;
// - the floor of the per-token road: a stub library that does no scanning
//   behind the same entry points (stub_library.cpp), loaded and called the
//   same way;
// - every scan meeting the allocator as a host's first scan does (glibc's
//   threshold for mapping large blocks held at its default);
// - pinned to one CPU (the one taskset left it, or the first it may run on,
//   set with sched_setaffinity), three runs, each of ROUNDS rounds in which
//   every contender of a text and road scans once, in an order that turns
//   from round to round; a run's figure is the median of its rounds, and
//   the tables give the least and the greatest of the three runs' ratios.
//
// Before anything is timed every peer must give the library's tokens on
// every text, one by one and in batches (token_agreement.h), and every
// timed road must count the library's tokens and bytes.
//
//   host_bench [--check] [--report=FILE] [--rounds=N] [--runs=N] [--cpu=N]
//              [--save-runs=FILE] [--from=FILE]...
//
// Prints each run's ratios as it goes; --report writes the Markdown section.
// --check runs the checks alone and times nothing (CTest runs it).
// --save-runs writes the runs' medians to FILE; --from (once for each file)
// times nothing and takes the runs from such files instead, so that each
// run can be a process of its own (bench/run.sh makes three).
#include <sched.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "agreement.h"
#include "host_library.h"
#include "host_roads.h"
#include "page_text.h"
#include "support/formula_generator.h"
#include "targets.h"
#include "token_agreement.h"

namespace {

using clock_type = std::chrono::steady_clock;

template <typename T>
inline void Use(const T &value) {
    asm volatile("" : : "r,m"(value) : "memory");
}

constexpr std::size_t kMB = 1024 * 1024;
// The name of a text's second timing with large blocks reused.
constexpr const char *kReused = "+reused";

struct Contender {
    std::string name;  // "library", "stub" or a peer's
    std::function<roads::Tally()> run;
    std::vector<double> seconds;  // one scan, one entry per round
};

double Seconds(const Contender &c) {
    const auto start = clock_type::now();
    Use(c.run());
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One warm-up scan each, then `rounds` rounds, every contender once per
// round, the order turned by one each round: the median seconds of each.
std::map<std::string, double> Interleaved(std::vector<Contender> &contenders, int rounds) {
    for (Contender &c : contenders) Use(c.run());
    const std::size_t n = contenders.size();
    for (std::size_t round = 0; round < static_cast<std::size_t>(rounds); ++round)
        for (std::size_t k = 0; k < n; ++k) {
            Contender &c = contenders[(round + k) % n];
            c.seconds.push_back(Seconds(c));
        }
    std::map<std::string, double> medians;
    for (Contender &c : contenders) medians[c.name] = Median(c.seconds);
    return medians;
}

// The CPU this process runs on alone: `wanted` when it is one of those it
// may run on, otherwise the first of them.  "taskset" when it was already
// held to one, "sched_setaffinity" when this program set it; -1 on failure.
int PinToOneCpu(int wanted, std::string &how) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return -1;
    int first = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed) && first < 0) first = cpu;
    if (first < 0) return -1;
    if (CPU_COUNT(&allowed) == 1) {
        how = "taskset";
        return first;
    }
    const int cpu = wanted >= 0 && CPU_ISSET(wanted, &allowed) ? wanted : first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) return -1;
    how = "sched_setaffinity";
    return cpu;
}

using page::CpuModel;
using page::Fixed;

// "0.64–0.65", or one figure when the least and the greatest print alike.
std::string Spread(const std::vector<double> &values, int digits) {
    const auto [least, most] = std::minmax_element(values.begin(), values.end());
    const std::string a = Fixed(*least, digits), b = Fixed(*most, digits);
    return a == b ? a : a + "–" + b;
}

struct Peer {
    const char *name;   // as the contenders are named
    const char *shown;  // as the tables name it
    std::unique_ptr<peers::Peer> scanner;
};

// What the library's tokens of a text are made of.
struct Makeup {
    std::size_t bytes = 0, tokens = 0, one_byte = 0, comment = 0, string = 0, name = 0,
                multibyte_names = 0;
};

Makeup MakeupOf(const host::Library &library, const std::string &text) {
    Makeup m;
    void *lexer = library.LexInit();
    library.SetLexString(lexer, text.c_str());
    for (int code; (code = library.YYLex(lexer)) != TOKEN_END;) {
        const auto length = static_cast<std::size_t>(library.YYLeng(lexer));
        ++m.tokens;
        m.bytes += length;
        m.one_byte += length == 1;
        if (code == TOKEN_COMMENT || code == TOKEN_COMMENT_END) m.comment += length;
        if (code == TOKEN_STRING || code == TOKEN_STRING_END) m.string += length;
        if (code == TOKEN_NAME) {
            m.name += length;
            const char *t = library.YYText(lexer);
            m.multibyte_names += std::any_of(t, t + length, [](char c) { return (c & 0x80) != 0; });
        }
    }
    library.LexUninit(lexer);
    return m;
}

double Percent(std::size_t part, std::size_t whole) {
    return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

// How the tables name a text, as the issue of these targets names them.
std::string Shown(const std::string &corpus) {
    if (corpus.rfind("dense/", 0) == 0) return "dense (`" + corpus + "`)";
    if (corpus.rfind("mixed/", 0) == 0) return "mixed (`" + corpus + "`)";
    const std::size_t reused = corpus.find(kReused);
    if (reused != std::string::npos)
        return "– (`" + corpus.substr(0, reused) +
               "`), large blocks reused, as in a host's later scans";
    return "– (`" + corpus + "`)";
}

const char *RoadShown(const std::string &road, const std::string &corpus) {
    if (corpus.rfind("huge_comment/", 0) == 0) return "4 MB comment, per token";
    return road == "tokenizer" ? "per token (`LexInit` … `YYLex`/`YYLeng`)"
                               : "batches (`formulalex_next_tokens`, 1,024 at a time)";
}

// The stub keeps the promises of the per-token road that the library keeps
// (formulalex.h), so that its time is that of the same calls: before the
// first YYLex a null text and a length of 0; then every byte of `text` in
// turn as a one-byte token, NUL-terminated where it lies; then TOKEN_END with
// the empty text and a length of 1, again at every further call.
bool StubKeepsThePromises(const host::Library &stub, const std::string &text) {
    void *lexer = stub.LexInit();
    stub.SetLexString(lexer, text.c_str());
    bool kept = stub.YYText(lexer) == nullptr && stub.YYLeng(lexer) == 0;
    for (std::size_t i = 0; kept && i < text.size(); ++i) {
        const int code = stub.YYLex(lexer);
        const char *t = stub.YYText(lexer);
        kept = code == TOKEN_OPERATOR && stub.YYLeng(lexer) == 1 && t != nullptr &&
               t[0] == text[i] && t[1] == '\0';
    }
    for (int again = 0; kept && again < 2; ++again) {
        kept = stub.YYLex(lexer) == TOKEN_END && stub.YYLeng(lexer) == 1 &&
               stub.YYText(lexer) != nullptr && stub.YYText(lexer)[0] == '\0';
    }
    stub.LexUninit(lexer);
    return kept;
}

}  // namespace

int main(int argc, char **argv) {
    std::string report;
    int rounds = 11, runs = 3, wanted_cpu = -1;
    bool check_only = false;
    std::string save_runs;
    std::vector<std::string> from;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0) check_only = true;
        else if (std::strncmp(argv[i], "--save-runs=", 12) == 0) save_runs = argv[i] + 12;
        else if (std::strncmp(argv[i], "--from=", 7) == 0) from.push_back(argv[i] + 7);
        else if (std::strncmp(argv[i], "--report=", 9) == 0) report = argv[i] + 9;
        else if (std::strncmp(argv[i], "--rounds=", 9) == 0) rounds = std::atoi(argv[i] + 9);
        else if (std::strncmp(argv[i], "--runs=", 7) == 0) runs = std::atoi(argv[i] + 7);
        else if (std::strncmp(argv[i], "--cpu=", 6) == 0) wanted_cpu = std::atoi(argv[i] + 6);
        else {
            std::fprintf(
                stderr,
                "usage: host_bench [--check] [--report=FILE] [--rounds=N] [--runs=N] [--cpu=N] "
                "[--save-runs=FILE] [--from=FILE]...\n");
            return 2;
        }
    }
    if (rounds < 1 || runs < 1) {
        std::fprintf(stderr, "host_bench: --rounds and --runs take a count of at least 1\n");
        return 2;
    }
#ifdef __GLIBC__
    // Every scan meets the allocator as a host's first scan does, as in
    // formulalex_bench (bench_main.cpp says why): blocks of 128 KiB and more
    // mapped afresh, never a threshold raised by the blocks freed before.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    std::string pinned_how;
    const int cpu = PinToOneCpu(wanted_cpu, pinned_how);
    if (cpu < 0) {
        std::fprintf(stderr, "host_bench: cannot pin this process to one CPU\n");
        return 1;
    }

    host::Library library, stub;
    std::string error;
    if (!host::Load(FORMULALEX_LIBRARY_PATH, library, error) ||
        !host::Load(FORMULALEX_STUB_PATH, stub, error)) {
        std::fprintf(stderr, "host_bench: %s\n", error.c_str());
        return 1;
    }
    std::vector<Peer> peer_list;
    if (auto re2c = peers::MakeRe2c()) peer_list.push_back({"re2c", "re2c", std::move(re2c)});
    peer_list.push_back({"flex-Cf", "flex -Cf", peers::MakeFlexFull()});
    peer_list.push_back({"flex-Cem", "flex -Cem", peers::MakeFlexCem()});
    if (peer_list.front().scanner == nullptr || std::strcmp(peer_list.front().name, "re2c") != 0) {
        std::fprintf(stderr, "host_bench: this build has no re2c peer (Debian: re2c)\n");
        return 1;
    }
    const std::vector<corpus::Text> corpora = corpus::HostSuite(4 * kMB);

    // Agreement first: nothing is timed if a peer gives other tokens, or a
    // timed road another count.
    bool agree = true;
    roads::Batch batch(roads::kBatchCapacity);
    formulalex_scanner *scanner = library.create();
    std::vector<agreement::TimedPeer> timed;
    for (Peer &p : peer_list) timed.push_back({p.name, p.scanner.get()});
    for (const corpus::Text &text : corpora) {
        agree &= agreement::TimedRoadsAgree(library, scanner, text.name, text.bytes, timed, batch);
        // The stub hands out every byte as a token of its own.
        const roads::Tally floor = roads::HostTokenize(stub, text.bytes);
        if (floor.tokens != text.bytes.size() || floor.bytes != text.bytes.size()) {
            std::fprintf(stderr, "the stub counts other tokens on %s\n", text.name.c_str());
            agree = false;
        }
        if (!StubKeepsThePromises(stub, text.bytes)) {
            std::fprintf(stderr, "the stub breaks the per-token road's promises on %s\n",
                         text.name.c_str());
            agree = false;
        }
    }
    if (!agree) {
        std::fprintf(stderr, "a peer disagrees with the library: nothing is timed\n");
        return 1;
    }
    std::printf("every peer gives the library's tokens on %zu texts; pinned to CPU %d (%s)\n",
                corpora.size(), cpu, pinned_how.c_str());
    if (check_only) {
        library.destroy(scanner);
        return 0;
    }

    // seconds[run]["road/corpus/contender"]: the median scan of that run.
    std::vector<std::map<std::string, double>> seconds;
    double elapsed = 0;
    // Each file: "rounds N", "seconds S" (the time its runs took), then a
    // line "run" before each run's lines "KEY SECONDS".
    for (const std::string &file : from) {
        std::ifstream in(file);
        std::string word;
        double value = 0;
        bool read = false;
        while (in >> word) {
            if (word == "run") {
                seconds.emplace_back();
            } else if (in >> value) {
                if (word == "rounds") rounds = static_cast<int>(value);
                else if (word == "seconds") elapsed += value;
                else if (!seconds.empty()) seconds.back()[word] = value, read = true;
            }
        }
        if (!read) {
            std::fprintf(stderr, "host_bench: no runs in %s\n", file.c_str());
            return 1;
        }
    }
    if (!from.empty()) runs = static_cast<int>(seconds.size());
    else seconds.resize(static_cast<std::size_t>(runs));
    const auto started = clock_type::now();
    for (int run = 0; from.empty() && run < runs; ++run) {
        for (const char *road : {"tokenizer", "batches"}) {
            const bool batches = std::strcmp(road, "batches") == 0;
            for (const corpus::Text &text : corpora) {
                const std::string &bytes = text.bytes;
                // The comment is timed per token only, as a host scans it.
                if (batches && text.name.rfind("huge_comment/", 0) == 0) continue;
                std::vector<Contender> contenders;
                if (batches) {
                    contenders.push_back(
                        {"library",
                         [&] { return roads::HostBatches(library, scanner, bytes, batch); },
                         {}});
                } else {
                    contenders.push_back(
                        {"library", [&] { return roads::HostTokenize(library, bytes); }, {}});
                    contenders.push_back(
                        {"stub", [&] { return roads::HostTokenize(stub, bytes); }, {}});
                }
                for (Peer &p : peer_list) {
                    peers::Peer &peer = *p.scanner;
                    if (batches)
                        contenders.push_back({p.name,
                                              [&bytes, &peer, &batch] {
                                                  return roads::PeerBatches(bytes, peer, batch);
                                              },
                                              {}});
                    else
                        contenders.push_back(
                            {p.name,
                             [&bytes, &peer] { return roads::PeerTokenize(bytes, peer); },
                             {}});
                }
                // The comment once more as a host's later scans meet it: glibc
                // would by then have raised its threshold for mapping blocks
                // to the size of those freed, so that the buffer grown for
                // the one huge token comes from memory already touched.
                const bool comment = text.name.rfind("huge_comment/", 0) == 0;
                for (const char *variant : {"", kReused}) {
                    if (*variant != '\0' && !comment) continue;
#ifdef __GLIBC__
                    // (glibc raises its threshold for giving back the top of
                    // the heap, to twice the other, along with it.)
                    mallopt(M_MMAP_THRESHOLD, *variant != '\0' ? 32 * 1024 * 1024 : 128 * 1024);
                    mallopt(M_TRIM_THRESHOLD, *variant != '\0' ? 64 * 1024 * 1024 : 128 * 1024);
#endif
                    const std::string name = text.name + variant;
                    const std::string base = std::string(road) + "/" + name + "/";
                    for (const auto &[who, value] : Interleaved(contenders, rounds))
                        seconds[static_cast<std::size_t>(run)][base + who] = value;
                    for (Contender &c : contenders) c.seconds.clear();
                    const auto &s = seconds[static_cast<std::size_t>(run)];
                    std::fprintf(stderr, "run %d %s/%s:", run + 1, road, name.c_str());
                    for (const Peer &p : peer_list)
                        std::fprintf(stderr, " ÷ %s %.3f", p.name,
                                     s.at(base + p.name) / s.at(base + "library"));
                    std::fprintf(stderr, "\n");
                }
#ifdef __GLIBC__
                mallopt(M_MMAP_THRESHOLD, 128 * 1024);
                mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
            }
        }
    }
    library.destroy(scanner);
    if (from.empty()) elapsed = std::chrono::duration<double>(clock_type::now() - started).count();
    if (!save_runs.empty()) {
        std::ofstream out(save_runs);
        out << "rounds " << rounds << "\nseconds " << elapsed << "\n";
        out.precision(9);
        for (const auto &run : seconds) {
            out << "run\n";
            for (const auto &[key, value] : run) out << key << ' ' << value << '\n';
        }
    }
    if (report.empty()) return 0;

    // The ratio library ÷ `peer` (throughputs: the peer's seconds over the
    // library's) of every run.
    auto ratios = [&](const std::string &base, const std::string &peer) {
        std::vector<double> r;
        for (const auto &s : seconds) r.push_back(s.at(base + peer) / s.at(base + "library"));
        return r;
    };
    std::map<std::string, Makeup> makeup;
    for (const corpus::Text &text : corpora) makeup[text.name] = MakeupOf(library, text.bytes);

    std::ofstream out(report);
    out << "## The token roads as a host measures them\n\n"
        << "Written by `host_bench` (`bench/host_bench.cpp`, run by `sh bench/run.sh`): "
        << (from.empty() ? "the runs in one process" : "each run a process of its own") << ".\n\n"
        << "- Machine: " << CpuModel() << ", " << std::thread::hardware_concurrency()
        << " logical CPUs; this program pinned to CPU " << cpu << " (" << pinned_how << ")\n"
        << "- Compiler: " << FORMULALEX_COMPILER << ", flags `" << FORMULALEX_FLAGS
        << "`, for the library, the stub and every peer alike\n"
        << "- " << runs << " runs of " << rounds << " rounds"
        << (from.empty() ? "" : ", each in its own process")
        << "; in a round every contender of a text and road scans the text once, in an "
           "order that turns from round to round; a run's figure is the median of its rounds; "
           "timing took "
        << Fixed(elapsed, 0) << " s\n\n"
        << "The library is the shared library loaded by its path (`dlopen`), every entry point "
           "called through the pointer `dlsym` gave; the peers are compiled into the program "
           "with the same flags. A ratio is the library's throughput divided by the peer's in "
           "the same run, above 1 the library is faster; each cell gives the least and the "
           "greatest of the "
        << runs
        << " runs. Before anything was timed, every peer gave exactly the library's tokens "
           "(code, offset, length, bytes) on every text, one by one and in batches of 1,024, "
           "and every timed road counted the library's tokens and bytes.\n\n"
        << "### The texts\n\n"
        << "| corpus | bytes | tokens | bytes per token | one-byte tokens | comment bytes | "
           "string bytes | name bytes | names with GBK or UTF-8 bytes |\n"
        << "|---|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const corpus::Text &text : corpora) {
        const Makeup &m = makeup.at(text.name);
        out << "| `" << text.name << "` | " << m.bytes << " | " << m.tokens << " | "
            << Fixed(static_cast<double>(m.bytes) / static_cast<double>(m.tokens ? m.tokens : 1), 2)
            << " | " << Fixed(Percent(m.one_byte, m.tokens), 1) << " % | "
            << Fixed(Percent(m.comment, m.bytes), 1) << " % | "
            << Fixed(Percent(m.string, m.bytes), 1) << " % | " << Fixed(Percent(m.name, m.bytes), 1)
            << " % | " << m.multibyte_names << " |\n";
    }

    out << "\n### Ratios\n\n"
        << "Per token: `LexInit`, `SetLexString`, `YYLex` and `YYLeng` for every token, "
           "`LexUninit`; a peer takes the text and gives the code and the length of every token, "
           "one call each, direct calls in its own code (re2c counting tokens). In batches: one "
           "scanner kept, `formulalex_set_text`, then `formulalex_next_tokens` into arrays of "
        << roads::kBatchCapacity
        << " codes, offsets and lengths until it gives 0; a peer takes the text and fills the "
           "same three arrays of the same capacity. Every scan meets the allocator as a host's "
           "first scan does (glibc's threshold for mapping blocks held at 128 KiB); the 4 MB "
           "comment, whose one token grows the library's buffer to 8 MiB, is timed a second "
           "time with that threshold at 32 MiB (and the one for giving back the top of the heap "
           "at 64 MiB), where glibc would have raised them after a host's first scans, so that "
           "the buffer comes from memory already touched.\n\n"
        << "| road | corpus | ÷ peer | " << runs << " runs | library MB/s |\n"
        << "|---|---|---|---:|---:|\n";
    std::vector<std::string> names;
    for (const corpus::Text &text : corpora) {
        names.push_back(text.name);
        names.push_back(text.name + kReused);
    }
    for (const char *road : {"tokenizer", "batches"})
        for (const std::string &name : names) {
            const std::string base = std::string(road) + "/" + name + "/";
            if (seconds.front().count(base + "library") == 0) continue;
            const corpus::Text &text = *std::find_if(
                corpora.begin(), corpora.end(),
                [&name](const corpus::Text &t) { return name.rfind(t.name, 0) == 0; });
            std::vector<double> mbs;
            for (const auto &s : seconds)
                mbs.push_back(static_cast<double>(text.bytes.size()) / kMB /
                              s.at(base + "library"));
            for (const Peer &p : peer_list) {
                std::string peer = p.shown;
                if (std::strcmp(road, "batches") == 0) peer += " filling the same three arrays";
                out << "| " << RoadShown(road, name) << " | " << Shown(name) << " | " << peer
                    << " | " << Spread(ratios(base, p.name), 2) << " | " << Spread(mbs, 0)
                    << " |\n";
            }
        }

    out << "\n### The floor of the per-token road\n\n"
        << "The stub (`bench/stub_library.cpp`) exports `LexInit`, `SetLexString`, `YYLex`, "
           "`YYText`, `YYLeng` and `LexUninit` with the library's signatures and is loaded and "
           "called the same way, but does no scanning: it copies the text as the library does, "
           "then hands out every byte as a one-byte token (writing the NUL after it and putting "
           "back the byte at the next call). Its time per token is what the calls themselves "
           "cost a host. The ceiling is re2c's time per token divided by the stub's: the ratio "
           "to re2c that the library would reach if its scan cost nothing.\n\n"
        << "| corpus | stub ns per token | library ns per token | re2c ns per token | the calls' "
           "share of the library's time | ceiling ÷ re2c | library ÷ re2c |\n"
        << "|---|---:|---:|---:|---:|---:|---:|\n";
    for (const corpus::Text &text : corpora) {
        // A text of three tokens says nothing of the calls' cost.
        if (text.name.rfind("huge_comment/", 0) == 0) continue;
        const std::string base = "tokenizer/" + text.name + "/";
        const double tokens = static_cast<double>(makeup.at(text.name).tokens);
        const double stub_tokens = static_cast<double>(text.bytes.size());
        std::vector<double> stub_ns, lib_ns, re2c_ns, share, ceiling;
        for (const auto &s : seconds) {
            stub_ns.push_back(s.at(base + "stub") / stub_tokens * 1e9);
            lib_ns.push_back(s.at(base + "library") / tokens * 1e9);
            re2c_ns.push_back(s.at(base + "re2c") / tokens * 1e9);
            share.push_back(100.0 * stub_ns.back() / lib_ns.back());
            ceiling.push_back(re2c_ns.back() / stub_ns.back());
        }
        out << "| " << Shown(text.name) << " | " << Spread(stub_ns, 1) << " | " << Spread(lib_ns, 1)
            << " | " << Spread(re2c_ns, 1) << " | " << Spread(share, 0) << " % | "
            << Spread(ceiling, 2) << " | " << Spread(ratios(base, "re2c"), 2) << " |\n";
    }

    out << "\n### Targets\n\n"
        << "Met when the least of the " << runs
        << " runs reaches the target; within the spread when only the greatest does.\n\n"
        << "| road | corpus | ÷ peer | " << runs << " runs | target | |\n"
        << "|---|---|---|---:|---:|---|\n";
    for (const targets::Target &t : targets::kHostHarness) {
        const std::string base = std::string(t.road) + "/" + t.corpus + "/";
        if (seconds.front().count(base + "library") == 0 ||
            seconds.front().count(base + t.peer) == 0) {
            out << "| " << RoadShown(t.road, t.corpus) << " | " << Shown(t.corpus) << " | "
                << t.peer << " | – | " << Fixed(t.at_least, 2) << " | not measured |\n";
            continue;
        }
        const std::vector<double> r = ratios(base, t.peer);
        const double least = *std::min_element(r.begin(), r.end());
        const double most = *std::max_element(r.begin(), r.end());
        std::string peer = t.peer;
        for (const Peer &p : peer_list)
            if (peer == p.name) peer = p.shown;
        if (std::strcmp(t.road, "batches") == 0) peer += " filling the same three arrays";
        out << "| " << RoadShown(t.road, t.corpus) << " | " << Shown(t.corpus) << " | " << peer
            << " | " << Spread(r, 2) << " | " << Fixed(t.at_least, 2) << " | "
            << (least >= t.at_least  ? "met"
                : most >= t.at_least ? "within the spread"
                                     : "**not met**")
            << " |\n";
    }
    return 0;
}
