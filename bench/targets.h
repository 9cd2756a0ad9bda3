// SPDX-License-Identifier: MIT
// The speed targets of the token roads, the same natively and for the
// 32-bit DLL: the library's throughput divided by a peer's, measured in the
// same run, at least `at_least`.
#ifndef FORMULALEX_BENCH_TARGETS_H
#define FORMULALEX_BENCH_TARGETS_H

namespace targets {

struct Target {
    const char *road;    // "tokenizer" (per token) or "batches"
    const char *corpus;  // "mixed/4MB"
    const char *peer;    // "re2c"
    double at_least;
};

// What a host meets: the per-token entry points and the batch entry point,
// looked up at run time, on 4 MB texts.
constexpr Target kHost[] = {
    {"tokenizer", "mixed/4MB", "re2c", 1.0},
    {"tokenizer", "mixed/4MB", "flex-Cf", 1.3},
    {"tokenizer", "huge_comment/4MB", "re2c", 1.0},
    {"batches", "mixed/4MB", "re2c", 1.2},
};

// The targets of the host's harness (host_bench), on the dense formulas,
// the mixed corpus and the 4 MB comment: each met when the least of its
// runs reaches it.
constexpr Target kHostHarness[] = {
    {"tokenizer", "dense/4MB", "re2c", 0.68},
    {"tokenizer", "mixed/4MB", "re2c", 0.77},
    {"tokenizer", "dense/4MB", "flex-Cf", 1.0},
    {"batches", "dense/4MB", "re2c", 1.15},
    {"batches", "mixed/4MB", "re2c", 1.15},
    {"tokenizer", "huge_comment/4MB", "re2c", 2.5},
    // The same comment with large blocks reused, as a host's later scans
    // meet the allocator.
    {"tokenizer", "huge_comment/4MB+reused", "re2c", 2.5},
};

// The native build's earlier targets of the per-token road, on the
// benchmarks' own corpora.
constexpr Target kNative[] = {
    {"tokenizer", "realistic/1MB", "re2c", 1.0},
    {"tokenizer", "realistic/16MB", "re2c", 1.0},
    {"tokenizer", "realistic/1MB", "flex-Cf", 1.3},
    {"tokenizer", "realistic/16MB", "flex-Cf", 1.3},
    {"tokenizer", "huge_comment/1MB", "re2c", 1.0},
    {"tokenizer", "one_byte_tokens/1MB", "re2c", 1.0},
    {"tokenizer", "one_byte_tokens/1MB", "flex-Cf", 1.0},
};

}  // namespace targets

#endif
