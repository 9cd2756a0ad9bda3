// SPDX-License-Identifier: MIT
// The benchmarks: the library against its peers on the token roads (per
// token and in batches, through the entry points of the shared library
// loaded by its path, as a host calls them) and the editor road, and
// keyword loading.  Before anything is timed, every peer must give the
// library's tokens on every corpus on every road (agreement.h), and every
// timed road the same count of tokens and bytes; the program stops on the
// first difference.
//
//   formulalex_bench [--quick] [--without-host-texts] [--report=FILE]
//                    [Google Benchmark flags]
//
// --quick leaves out the 16 MB texts; --without-host-texts leaves out the
// host's 4 MB texts (host_bench measures those, bench/run.sh runs it);
// --report writes the tables of ratios (library throughput / peer
// throughput, same run) as a Markdown section.
#include <benchmark/benchmark.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

#include "agreement.h"
#include "host_library.h"
#include "page_text.h"
#include "roads.h"
#include "scanner/scanner.h"
#include "support/formula_generator.h"
#include "support/stand_in_editor.h"
#include "support/test_document.h"
#include "targets.h"

namespace {

constexpr std::size_t kKB = 1024, kMB = 1024 * 1024;

host::Library g_library;
// The corpora of every road, and those of the host's 4 MB texts, which the
// token roads time too.
std::vector<corpus::Text> g_corpora, g_host_corpora;
std::vector<agreement::NamedPeer> g_peers;

void SetRates(benchmark::State &state, const roads::Tally &tally) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * tally.bytes));
    state.counters["tokens/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * tally.tokens), benchmark::Counter::kIsRate);
}

// The per-token road; the chunked peers only when `with_chunked`.
void RegisterTokenizer(const corpus::Text &text, bool with_chunked) {
    benchmark::RegisterBenchmark(("tokenizer/" + text.name + "/library").c_str(),
                                 [&text](benchmark::State &state) {
                                     roads::Tally tally;
                                     for (auto _ : state)
                                         tally = roads::HostTokenize(g_library, text.bytes);
                                     SetRates(state, tally);
                                 });
    for (agreement::NamedPeer &peer : g_peers)
        if (with_chunked || !peer.chunked)
            benchmark::RegisterBenchmark(("tokenizer/" + text.name + "/" + peer.name).c_str(),
                                         [&text, &peer](benchmark::State &state) {
                                             roads::Tally tally;
                                             for (auto _ : state)
                                                 tally =
                                                     roads::PeerTokenize(text.bytes, *peer.scanner);
                                             SetRates(state, tally);
                                         });
}

// The batch road: one scanner (or peer) kept, the text handed over, then
// the tokens into the same three arrays of the same capacity on both sides.
// The peers that read in chunks are left out.
void RegisterBatches(const corpus::Text &text) {
    benchmark::RegisterBenchmark(
        ("batches/" + text.name + "/library").c_str(), [&text](benchmark::State &state) {
            roads::Batch batch(roads::kBatchCapacity);
            formulalex_scanner *scanner = g_library.create();
            roads::Tally tally;
            for (auto _ : state) tally = roads::HostBatches(g_library, scanner, text.bytes, batch);
            g_library.destroy(scanner);
            SetRates(state, tally);
        });
    for (agreement::NamedPeer &peer : g_peers)
        if (!peer.chunked)
            benchmark::RegisterBenchmark(("batches/" + text.name + "/" + peer.name).c_str(),
                                         [&text, &peer](benchmark::State &state) {
                                             roads::Batch batch(roads::kBatchCapacity);
                                             roads::Tally tally;
                                             for (auto _ : state)
                                                 tally = roads::PeerBatches(text.bytes,
                                                                            *peer.scanner, batch);
                                             SetRates(state, tally);
                                         });
}

// Every timed token road counts the tokens and bytes of the library's own
// per-token road: what the agreement check proved of the roads' tokens holds
// for the functions that are timed (the chunked peers' only when
// `with_chunked`).
bool TimedRoadsCount(const corpus::Text &text, bool with_chunked) {
    const roads::Tally expected = roads::HostTokenize(g_library, text.bytes);
    bool same = true;
    auto check = [&](const std::string &what, const roads::Tally &tally) {
        if (tally.tokens == expected.tokens && tally.bytes == expected.bytes) return;
        std::fprintf(stderr, "%s/%s: %zu tokens of %zu bytes, the library %zu of %zu\n",
                     what.c_str(), text.name.c_str(), tally.tokens, tally.bytes, expected.tokens,
                     expected.bytes);
        same = false;
    };
    roads::Batch batch(roads::kBatchCapacity);
    formulalex_scanner *scanner = g_library.create();
    check("batches/library", roads::HostBatches(g_library, scanner, text.bytes, batch));
    g_library.destroy(scanner);
    for (agreement::NamedPeer &peer : g_peers) {
        if (peer.chunked && !with_chunked) continue;
        check("tokenizer/" + peer.name, roads::PeerTokenize(text.bytes, *peer.scanner));
        check("batches/" + peer.name, roads::PeerBatches(text.bytes, *peer.scanner, batch));
    }
    return same;
}

void RegisterEditor(const corpus::Text &text) {
    const char *words0 = corpus::FunctionWords();
    const char *words1 = corpus::SeriesWords();
    const roads::Tally tally = roads::HostTokenize(g_library, text.bytes);
    benchmark::RegisterBenchmark(("editor/" + text.name + "/library").c_str(),
                                 [&text, words0, words1, tally](benchmark::State &state) {
                                     StandInEditor editor(text.bytes);
                                     editor.keep_log = false;
                                     for (auto _ : state)
                                         roads::LibraryStyle(editor, words0, words1);
                                     SetRates(state, tally);
                                 });
    for (agreement::NamedPeer &peer : g_peers)
        benchmark::RegisterBenchmark(
            ("editor/" + text.name + "/" + peer.name).c_str(),
            [&text, &peer, words0, words1, tally](benchmark::State &state) {
                StandInEditor editor(text.bytes);
                editor.keep_log = false;
                for (auto _ : state) roads::PeerStyle(editor, words0, words1, *peer.scanner);
                SetRates(state, tally);
            });
}

// The Lexilla-protocol lexer object (the library's CreateLexer) styling the
// same documents; it has no peer, and is set beside the editor road.
void RegisterLexilla(const corpus::Text &text) {
    const roads::Tally tally = roads::HostTokenize(g_library, text.bytes);
    benchmark::RegisterBenchmark(
        ("lexilla/" + text.name + "/library").c_str(), [&text, tally](benchmark::State &state) {
            TestDocument document(text.bytes);
            for (auto _ : state)
                roads::LibraryLexillaStyle(document, corpus::FunctionWords(),
                                           corpus::SeriesWords());
            SetRates(state, tally);
        });
}

// Keyword loading: SetKeywords with two lists of 1,000 words each (split
// and sort), then a Lex over 1 KB with such lists, as an editor styling one
// screenful with large lists would call it.
void RegisterKeywords() {
    static const std::string list0 = corpus::WordList(1000, 1);
    static const std::string list1 = corpus::WordList(1000, 2);
    benchmark::RegisterBenchmark("keywords/SetKeywords_2x1000/library",
                                 [](benchmark::State &state) {
                                     const char *lists[2] = {list0.c_str(), list1.c_str()};
                                     for (auto _ : state) {
                                         formulalex::CMyLexer lexer;
                                         lexer.SetKeywords(lists);
                                         benchmark::DoNotOptimize(lexer.IsKeyword(1, "MA"));
                                     }
                                 });
    benchmark::RegisterBenchmark("keywords/SetKeywords_2x1000/peer", [](benchmark::State &state) {
        for (auto _ : state) {
            peers::Keywords keywords;
            keywords.Load(list0.c_str(), list1.c_str());
            benchmark::DoNotOptimize(keywords.NameCode("MA"));
        }
    });
    static const std::string screen = corpus::Realistic(kKB);
    benchmark::RegisterBenchmark("keywords/Lex_1KB_2x1000/library", [](benchmark::State &state) {
        StandInEditor editor(screen);
        editor.keep_log = false;
        for (auto _ : state) roads::LibraryStyle(editor, list0.c_str(), list1.c_str());
    });
}

// Collects each benchmark's time per iteration (the median when repeated)
// while printing as usual.
class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    std::map<std::string, double> tokens_per_second;

    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred) continue;
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            if (aggregate && run.aggregate_name != "median") continue;
            if (!aggregate && run.repetitions > 1) continue;
            const std::string name = run.run_name.function_name;
            seconds[name] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const auto t = run.counters.find("tokens/s");
            if (t != run.counters.end()) tokens_per_second[name] = t->second.value;
        }
    }
};

using page::CpuModel;
using page::Fixed;

// 29.6 M, 3.6 k.
std::string Rate(double per_second) {
    if (per_second >= 1e6) return Fixed(per_second / 1e6, 1) + " M";
    if (per_second >= 1e3) return Fixed(per_second / 1e3, 1) + " k";
    return Fixed(per_second, 0);
}

void WriteRoadTable(std::ostream &out, const Collector &c, const std::string &road,
                    const std::vector<corpus::Text> &corpora) {
    // The peers timed on this road, on any of the corpora.
    std::vector<std::string> peers;
    for (const auto &peer : g_peers)
        for (const corpus::Text &text : corpora)
            if (c.seconds.count(road + "/" + text.name + "/" + peer.name) != 0) {
                peers.push_back(peer.name);
                break;
            }
    out << "| corpus | library MB/s | library tokens/s |";
    for (const std::string &peer : peers) out << " ÷ " << peer << " |";
    out << "\n|---|---:|---:|";
    for (std::size_t i = 0; i < peers.size(); ++i) out << "---:|";
    out << "\n";
    for (const corpus::Text &text : corpora) {
        const std::string base = road + "/" + text.name + "/";
        const auto lib = c.seconds.find(base + "library");
        if (lib == c.seconds.end()) continue;
        const double mb = static_cast<double>(text.bytes.size()) / kMB;
        out << "| " << text.name << " | " << Fixed(mb / lib->second, 1) << " | "
            << Rate(c.tokens_per_second.at(base + "library")) << " |";
        for (const std::string &peer : peers) {
            const auto p = c.seconds.find(base + peer);
            out << " " << (p == c.seconds.end() ? "–" : Fixed(p->second / lib->second, 2)) << " |";
        }
        out << "\n";
    }
}

// What each corpus is made of, from the library's tokens: the mean length
// of a token and the shares of the bytes in comments, names and blanks.
void WriteCorpusTable(std::ostream &out, const std::vector<corpus::Text> &corpora) {
    out << "| corpus | tokens | bytes per token | comment bytes | name bytes | blank bytes |\n"
        << "|---|---:|---:|---:|---:|---:|\n";
    for (const corpus::Text &text : corpora) {
        std::size_t tokens = 0, bytes = 0, comment = 0, name = 0, blank = 0;
        void *lexer = g_library.LexInit();
        g_library.SetLexString(lexer, text.bytes.c_str());
        for (int code; (code = g_library.YYLex(lexer)) != TOKEN_END;) {
            const auto length = static_cast<std::size_t>(g_library.YYLeng(lexer));
            ++tokens;
            bytes += length;
            if (code == TOKEN_COMMENT || code == TOKEN_COMMENT_END) comment += length;
            if (code == TOKEN_NAME) name += length;
            if (code == TOKEN_SPACE || code == TOKEN_NEWLINE) blank += length;
        }
        g_library.LexUninit(lexer);
        const double all = bytes > 0 ? static_cast<double>(bytes) : 1.0;
        out << "| " << text.name << " | " << tokens << " | "
            << Fixed(static_cast<double>(bytes) / static_cast<double>(tokens ? tokens : 1), 2)
            << " | " << Fixed(100.0 * static_cast<double>(comment) / all, 1) << " % | "
            << Fixed(100.0 * static_cast<double>(name) / all, 1) << " % | "
            << Fixed(100.0 * static_cast<double>(blank) / all, 1) << " % |\n";
    }
}

void WriteTargets(std::ostream &out, const Collector &c, bool with_host_texts) {
    out << "| road | corpus | ÷ peer | reached | target | |\n|---|---|---|---:|---:|---|\n";
    std::vector<targets::Target> rows;
    if (with_host_texts) rows.assign(std::begin(targets::kHost), std::end(targets::kHost));
    rows.insert(rows.end(), std::begin(targets::kNative), std::end(targets::kNative));
    for (const targets::Target &t : rows) {
        const std::string base = std::string(t.road) + "/" + t.corpus + "/";
        const auto lib = c.seconds.find(base + "library"), peer = c.seconds.find(base + t.peer);
        out << "| " << t.road << " | " << t.corpus << " | " << t.peer << " | ";
        if (lib == c.seconds.end() || peer == c.seconds.end()) {
            out << "– | " << Fixed(t.at_least, 1) << " | not measured |\n";
            continue;
        }
        const double ratio = peer->second / lib->second;
        out << Fixed(ratio, 2) << " | " << Fixed(t.at_least, 1) << " | "
            << (ratio >= t.at_least ? "met" : "**not met**") << " |\n";
    }
}

void WriteReport(const std::string &path, const Collector &c, bool with_host_texts) {
    std::ofstream out(path);
    std::vector<corpus::Text> all = g_corpora;
    all.insert(all.end(), g_host_corpora.begin(), g_host_corpora.end());
    out << "## The benchmarks' own corpora (Google Benchmark)\n\n"
        << "Written by `formulalex_bench --report=FILE` (run by `sh bench/run.sh`, its flags "
           "there).\n\n"
        << "- Machine: " << CpuModel() << ", " << std::thread::hardware_concurrency()
        << " logical CPUs (one used)\n"
        << "- Compiler: " << FORMULALEX_COMPILER << ", flags `" << FORMULALEX_FLAGS
        << "`, for the library and every peer alike\n\n"
        << "A ratio is the library's throughput divided by the peer's, both measured in the "
           "same run (median of the repetitions, interleaved at random): above 1 the library "
           "is faster.  Every peer gave exactly the library's tokens on every corpus, one by "
           "one and in batches, before anything was timed.  The library is the shared "
           "library loaded by its path (`dlopen`), every entry point called through the "
           "pointer `dlsym` gave, as a host calls it; the peers are compiled into the "
           "benchmark program.  One run, so no spread: the figures of the host's texts, "
           "with their spread over three runs, are in the section above.\n\n"
        << "### Earlier targets\n\n";
    WriteTargets(out, c, with_host_texts);
    out << "\n### Corpora\n\n";
    WriteCorpusTable(out, all);
    out << "\n### Tokenizer road\n\n"
        << "`LexInit`, `SetLexString`, then `YYLex` and `YYLeng` for every token, `LexUninit`. "
           "A peer does the same work: take the text, then the code and the length of every "
           "token, one call each, direct calls in its own code (as a host that has the "
           "scanner compiled in calls it).\n\n";
    WriteRoadTable(out, c, "tokenizer", all);
    out << "\n### Batch road\n\n"
        << "One scanner kept from run to run: `formulalex_set_text`, then "
           "`formulalex_next_tokens` into arrays of "
        << roads::kBatchCapacity
        << " codes, offsets and lengths until it gives 0.  A peer takes the text and fills the "
           "same three arrays of the same capacity, its loop in its own scanner's code.\n\n";
    WriteRoadTable(out, c, "batches", all);
    out << "\n### Editor road\n\n"
        << "`Lex` over the whole document in a stand-in editor (fetch the range, load both keyword "
           "lists, two messages per token).  A peer runs the same steps with its own scanner and "
           "keyword lookup.\n\n";
    WriteRoadTable(out, c, "editor", g_corpora);
    out << "\n### Lexilla-protocol lexer\n\n"
        << "The lexer object that `CreateLexer` gives (the protocol of Scintilla 5 editors) "
           "styling the whole document in a test document from style 0, with the same two "
           "keyword lists; it widens requests to whole lines and sends the styles in one block. "
           "There is no peer for it: the last column compares it with the library's own `Lex` "
           "above.\n\n"
        << "| corpus | MB/s | tokens/s | ÷ library `Lex` |\n|---|---:|---:|---:|\n";
    for (const corpus::Text &text : g_corpora) {
        const std::string name = "lexilla/" + text.name + "/library";
        const auto t = c.seconds.find(name);
        const auto lex = c.seconds.find("editor/" + text.name + "/library");
        if (t == c.seconds.end() || lex == c.seconds.end()) continue;
        out << "| " << text.name << " | "
            << Fixed(static_cast<double>(text.bytes.size()) / kMB / t->second, 1) << " | "
            << Rate(c.tokens_per_second.at(name)) << " | " << Fixed(lex->second / t->second, 2)
            << " |\n";
    }
    out << "\n### Keyword loading\n\n| benchmark | time per call |\n|---|---:|\n";
    for (const char *name :
         {"keywords/SetKeywords_2x1000/library", "keywords/SetKeywords_2x1000/peer",
          "keywords/Lex_1KB_2x1000/library"}) {
        const auto t = c.seconds.find(name);
        if (t != c.seconds.end())
            out << "| " << name << " | " << Fixed(t->second * 1e6, 1) << " µs |\n";
    }
    out << "\nThe peer splits its lists into sorted vectors of strings, a string a word; the "
           "library into one block with a hash table over it. The loading is not the same work; "
           "it is shown for scale.\n";
}

}  // namespace

int main(int argc, char **argv) {
#ifdef __GLIBC__
    // Every scan meets the allocator as the first scan of a host's process
    // does: blocks of 128 KiB and more (the copy of a text, a buffer grown
    // for a huge token) mapped afresh and given back when freed.  glibc
    // would otherwise raise that threshold to the size of each such block
    // freed, up to 32 MiB, so that once this program had made its corpora
    // every scan would reuse memory already touched, and a 4 MB comment
    // would scan ten times as fast as in a host that scans it once.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    bool quick = false, with_host_texts = true;
    std::string report;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
        } else if (std::strcmp(argv[i], "--without-host-texts") == 0) {
            with_host_texts = false;
        } else if (std::strncmp(argv[i], "--report=", 9) == 0) {
            report = argv[i] + 9;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);

    std::vector<std::size_t> sizes = {kKB, 64 * kKB, kMB};
    if (!quick) sizes.push_back(16 * kMB);
    std::string error;
    if (!host::Load(FORMULALEX_LIBRARY_PATH, g_library, error)) {
        std::fprintf(stderr, "formulalex_bench: %s\n", error.c_str());
        return 1;
    }
    g_corpora = corpus::Suite(sizes, kMB);
    if (with_host_texts) {
        g_host_corpora = corpus::HostSuite(4 * kMB);
        // One comment larger still: its buffer (twice the token) is past the
        // largest block glibc ever keeps for reuse.
        if (!quick) g_host_corpora.push_back({"huge_comment/16MB", corpus::HugeComment(16 * kMB)});
    }
    g_peers = agreement::AllPeers();

    // Every peer on the benchmarks' own corpora; on the host's 4 MB texts
    // only the peers that are timed there.
    std::vector<agreement::NamedPeer> whole;
    for (agreement::NamedPeer &peer : agreement::AllPeers())
        if (!peer.chunked) whole.push_back(std::move(peer));
    auto texts_of = [](const std::vector<corpus::Text> &list) {
        std::vector<std::pair<std::string, const std::string *>> texts;
        for (const corpus::Text &text : list) texts.push_back({text.name, &text.bytes});
        return texts;
    };
    std::fprintf(stderr, "checking that every peer agrees with the library...\n");
    bool agree =
        agreement::CheckAll(g_library, texts_of(g_corpora), {roads::kBatchCapacity}, g_peers);
    agree &=
        agreement::CheckAll(g_library, texts_of(g_host_corpora), {roads::kBatchCapacity}, whole);
    for (const corpus::Text &text : g_corpora) agree &= TimedRoadsCount(text, true);
    for (const corpus::Text &text : g_host_corpora) agree &= TimedRoadsCount(text, false);
    if (!agree) {
        std::fprintf(stderr, "a peer disagrees with the library: nothing is timed\n");
        return 1;
    }

    // The token roads on every corpus; the editor roads on the first ones.
    for (const corpus::Text &text : g_corpora) {
        RegisterTokenizer(text, true);
        RegisterBatches(text);
    }
    for (const corpus::Text &text : g_host_corpora) {
        RegisterTokenizer(text, false);
        RegisterBatches(text);
    }
    for (const corpus::Text &text : g_corpora) RegisterEditor(text);
    for (const corpus::Text &text : g_corpora) RegisterLexilla(text);
    RegisterKeywords();

    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    if (!report.empty()) WriteReport(report, collector, with_host_texts);
    benchmark::Shutdown();
    return 0;
}
