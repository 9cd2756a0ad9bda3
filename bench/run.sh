#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds and runs every benchmark, then writes docs/performance.md from this
# one run: the targets and the tables of ratios (library / peer, same run,
# interleaved, medians of nine) of the token roads (per token and in
# batches, the library loaded by its path as a host loads it) and the editor
# roads; instructions and mispredicted branches per token
# (bench/counts.sh); the 32-bit DLL under wine against the same peers built
# for i686 (bench/windows/run.sh); peak memory for a 64 MB text, and the
# command-line tool's peak memory on 100 MB inputs (bench/tool_memory).  The
# notes that explain them are kept apart, in docs/performance-notes.md.
# Takes about seven minutes.
#
#   sh bench/run.sh [Google Benchmark flags, e.g. --benchmark_filter=tokenizer]
#
# BENCH_BUILD names the build directory (default build-bench); BENCH_CPU,
# when set, pins the runs to that CPU with taskset; BENCH_MIN_TIME is each
# repetition's least time in seconds (default 0.1); BENCH_WINDOWS=0 leaves
# the Windows section out (it needs MinGW-w64 and wine, deps/windows.txt).
set -e
cd "$(dirname "$0")/.."
build=${BENCH_BUILD:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j8 --target formulalex_bench token_loop memory_check tool_memory
[ -x "$build/bench/formulalex_bench" ] || {
    echo "Google Benchmark was not found (Debian: libbenchmark-dev)" >&2
    exit 1
}
pin=
[ -n "$BENCH_CPU" ] && pin="taskset -c $BENCH_CPU"
$pin "$build/bench/formulalex_bench" --report="$build/tables.md" \
    --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_min_time="${BENCH_MIN_TIME:-0.1}" "$@"
$pin sh bench/counts.sh "$build" >"$build/counts.md"
if [ "${BENCH_WINDOWS:-1}" != 0 ]; then
    $pin sh bench/windows/run.sh >"$build/windows.md"
else
    printf '## The 32-bit Windows DLL under wine\n\nNot measured in this run (BENCH_WINDOWS=0).\n' \
        >"$build/windows.md"
fi
$pin "$build/bench/memory_check" --report 64 >"$build/memory.md"
$pin "$build/bench/tool_memory" --size 100 >"$build/tool_memory.md"
mkdir -p docs
{
    cat "$build/tables.md"
    for section in counts windows memory tool_memory; do
        echo
        cat "$build/$section.md"
    done
    printf '\nWhat these figures rest on, and what limits them: [performance-notes.md](performance-notes.md).\n'
} >docs/performance.md
echo "wrote docs/performance.md"
