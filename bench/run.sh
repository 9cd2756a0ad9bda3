#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds and runs every benchmark, then writes docs/performance.md: the
# tables of ratios (library / peer, same run), peak memory for a 64 MB text,
# and the command-line tool's peak memory on 100 MB inputs
# (bench/tool_memory); the notes that explain them are kept apart, in
# docs/performance-notes.md.  Takes several minutes.
#
#   sh bench/run.sh [Google Benchmark flags, e.g. --benchmark_filter=tokenizer]
#
# BENCH_BUILD names the build directory (default build-bench); BENCH_CPU,
# when set, pins the runs to that CPU with taskset.
set -e
cd "$(dirname "$0")/.."
build=${BENCH_BUILD:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j8 --target formulalex_bench memory_check tool_memory
[ -x "$build/bench/formulalex_bench" ] || {
    echo "Google Benchmark was not found (Debian: libbenchmark-dev)" >&2
    exit 1
}
pin=
[ -n "$BENCH_CPU" ] && pin="taskset -c $BENCH_CPU"
$pin "$build/bench/formulalex_bench" --report="$build/tables.md" \
    --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_min_time=0.5 "$@"
$pin "$build/bench/memory_check" --report 64 >"$build/memory.md"
$pin "$build/bench/tool_memory" --size 100 >"$build/tool_memory.md"
mkdir -p docs
{
    cat "$build/tables.md" "$build/memory.md" "$build/tool_memory.md"
    printf '\nWhat these figures rest on, and what limits them: [performance-notes.md](performance-notes.md).\n'
} >docs/performance.md
echo "wrote docs/performance.md"
