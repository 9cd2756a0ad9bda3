// SPDX-License-Identifier: MIT
// Heap use of the library, counted by the counting allocator.
//
//   memory_check               the check run by CTest: no heap allocation
//                              per token on the tokenizer road, a fixed
//                              number per Lex call whatever the text's
//                              length, and a peak of the text's size plus
//                              a small constant.  Exit status 1 on failure.
//   memory_check --report MB   peak memory for a realistic text of MB
//                              megabytes, as a Markdown section.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "agreement.h"
#include "counting_alloc.h"
#include "formulalex.h"
#include "roads.h"
#include "support/formula_generator.h"
#include "support/stand_in_editor.h"

namespace {

// What the library holds besides its copy of the text (scanned where it
// lies, with its end marker): the scanner object and the allocator's
// rounding of each block.
constexpr long long kSmallConstant = 8192;

struct TokenizerRun {
    std::size_t allocations_by_first_token;  // LexInit, SetLexString, first YYLex
    std::size_t allocations_after;           // while scanning the remaining tokens
    std::size_t tokens;
    long long peak_bytes;
};

TokenizerRun MeasureTokenizer(const std::string &text) {
    TokenizerRun run{};
    counting::Reset();
    void *lexer = LexInit();
    SetLexString(lexer, text.c_str());
    if (YYLex(lexer) != TOKEN_END) {
        run.tokens = 1;
        run.allocations_by_first_token = counting::Now().allocations;
        while (YYLex(lexer) != TOKEN_END) ++run.tokens;
    }
    run.allocations_after = counting::Now().allocations - run.allocations_by_first_token;
    LexUninit(lexer);
    run.peak_bytes = counting::Now().peak_bytes;
    return run;
}

counting::Counts MeasureLex(StandInEditor &editor) {
    counting::Reset();
    roads::LibraryStyle(editor, corpus::FunctionWords(), corpus::SeriesWords());
    return counting::Now();
}

long MaxRssKB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int Check() {
    int failures = 0;
    auto expect = [&failures](bool ok, const std::string &what) {
        std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
        if (!ok) ++failures;
    };
    for (const corpus::Text &text : corpus::Suite({64 * 1024, 1024 * 1024}, 256 * 1024)) {
        const TokenizerRun run = MeasureTokenizer(text.bytes);
        const long long n = static_cast<long long>(text.bytes.size());
        // The text is scanned where it lies: no allocation after the first
        // token, whatever the length of a token.
        expect(run.allocations_after == 0,
               text.name + ": " + std::to_string(run.allocations_after) + " allocations over " +
                   std::to_string(run.tokens) + " tokens after the first");
        expect(run.allocations_by_first_token <= 4,
               text.name + ": " + std::to_string(run.allocations_by_first_token) +
                   " allocations up to the first token");
        expect(run.peak_bytes <= n + kSmallConstant,
               text.name + ": peak " + std::to_string(run.peak_bytes) + " bytes for " +
                   std::to_string(n) + " bytes of text");
    }
    // Lex: the same allocations for a text and for that text twice over.
    // The first call loads the keyword lists, which later calls with the
    // same lists take from the thread's cache: only the range's copy
    // remains, which the scanner scans where it lies.
    const std::string once = corpus::Realistic(64 * 1024);
    StandInEditor small(once), twice(once + once);
    small.keep_log = twice.keep_log = false;
    const counting::Counts first = MeasureLex(small);
    const counting::Counts a = MeasureLex(small), b = MeasureLex(twice);
    expect(a.allocations == b.allocations && a.allocations > 0,
           "Lex: " + std::to_string(a.allocations) + " allocations for 64KB, " +
               std::to_string(b.allocations) + " for 128KB");
    expect(a.allocations == 1 && first.allocations > a.allocations,
           "Lex: " + std::to_string(first.allocations) + " allocations with the lists loaded, " +
               std::to_string(a.allocations) + " with them cached");
    return failures == 0 ? 0 : 1;
}

int Report(std::size_t megabytes) {
    const std::size_t n = megabytes * 1024 * 1024;
    const std::string text = corpus::Realistic(n);
    const long rss_before = MaxRssKB();
    const TokenizerRun run = MeasureTokenizer(text);
    const long rss_after = MaxRssKB();

    std::printf(
        "\n## Memory\n\nA realistic text of %zu MB (%zu bytes), written by `memory_check "
        "--report %zu`.  Heap figures come from a counting allocator that replaces malloc "
        "for the whole process (usable bytes, allocator rounding included); they count "
        "only what the scanner holds, not the caller's own text.\n\n",
        megabytes, n, megabytes);
    std::printf("| road | peak heap | above n |\n|---|---:|---:|\n");
    std::printf("| library, tokenizer road | %lld | %lld |\n", run.peak_bytes,
                run.peak_bytes - static_cast<long long>(n));
    {
        StandInEditor editor(text);
        editor.keep_log = false;
        const counting::Counts lex = MeasureLex(editor);
        std::printf("| library, `Lex` (range buffer + scanner) | %lld | %lld |\n", lex.peak_bytes,
                    lex.peak_bytes - static_cast<long long>(n));
    }
    for (agreement::NamedPeer &peer : agreement::AllPeers()) {
        counting::Reset();
        roads::PeerTokenize(text, *peer.scanner);
        const long long peak = counting::Now().peak_bytes;
        std::printf("| %s, tokenizer road | %lld | %lld |\n", peer.name.c_str(), peak,
                    peak - static_cast<long long>(n));
    }
    std::printf(
        "\nProcess peak resident set (getrusage) around the library's tokenizer road: "
        "%ld KB before, %ld KB after, %ld KB more for %zu KB of text.  No allocation "
        "after the first token: %zu over %zu tokens.\n",
        rss_before, rss_after, rss_after - rss_before, n / 1024, run.allocations_after, run.tokens);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "--report") == 0)
        return Report(static_cast<std::size_t>(std::atol(argv[2])));
    if (argc != 1) {
        std::fprintf(stderr, "usage: memory_check [--report MEGABYTES]\n");
        return 2;
    }
    return Check();
}
