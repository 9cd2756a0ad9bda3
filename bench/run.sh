#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds and runs every benchmark, then writes docs/performance.md from this
# one run, which is the page's only source:
#
# 1. the token roads as a host measures them (bench/host_bench): the library
#    loaded with dlopen and called through dlsym's pointers, the peers
#    compiled in, the stub that does no scanning for the floor of the
#    per-token road; the dense formulas, the mixed corpus and the 4 MB
#    comment; pinned to one CPU, three runs (each a process of its own) of
#    eleven interleaved rounds, medians, the least and the greatest ratio of
#    the three runs;
# 2. the benchmarks' own corpora (formulalex_bench, Google Benchmark): the
#    token roads on realistic and adversarial texts, the editor roads,
#    keyword loading; nine repetitions, interleaved at random, medians;
# 3. instructions and mispredicted branches per token (bench/counts.sh);
# 4. the 32-bit DLL under wine against the same peers built for i686
#    (bench/windows/run.sh);
# 5. peak memory for a 64 MB text (memory_check), and the command-line
#    tool's peak memory on 100 MB inputs (tool_memory).
#
# The notes that explain the figures are kept apart, in
# docs/performance-notes.md.  Takes about ten minutes.
#
#   sh bench/run.sh [Google Benchmark flags for step 2]
#
# What runs is fixed: the same texts (made from fixed seeds), the same
# rounds, runs and repetitions, the same CPU.  BENCH_BUILD names the build
# directory (default build-bench); BENCH_CPU the CPU every step runs on
# (default: the first this shell may run on), held with taskset when it is
# installed, otherwise host_bench holds itself there (sched_setaffinity) and
# the other steps run unpinned; BENCH_MIN_TIME is each Google Benchmark
# repetition's least time in seconds (default 0.1); BENCH_WINDOWS=0 leaves
# the Windows section out (it needs MinGW-w64 and wine, deps/windows.txt).
set -e
cd "$(dirname "$0")/.."
started=$(date +%s)
build=${BENCH_BUILD:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j4 --target host_bench formulalex_bench token_loop memory_check tool_memory
[ -x "$build/bench/formulalex_bench" ] || {
    echo "Google Benchmark was not found (Debian: libbenchmark-dev)" >&2
    exit 1
}
pin=
cpu=${BENCH_CPU:-}
if command -v taskset >/dev/null 2>&1; then
    [ -n "$cpu" ] || cpu=$(taskset -pc $$ | sed 's/.*: *//; s/[-,].*//')
    pin="taskset -c $cpu"
fi
# Three runs, each a process of its own, then the section from the three.
for run in 1 2 3; do
    $pin "$build/bench/host_bench" --rounds=11 --runs=1 ${cpu:+--cpu=$cpu} \
        --save-runs="$build/host_run$run.txt"
done
$pin "$build/bench/host_bench" --report="$build/host.md" ${cpu:+--cpu=$cpu} \
    --from="$build/host_run1.txt" --from="$build/host_run2.txt" --from="$build/host_run3.txt"
$pin "$build/bench/formulalex_bench" --report="$build/tables.md" --without-host-texts \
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
minutes=$((($(date +%s) - started + 59) / 60))
command="sh bench/run.sh"
[ $# -eq 0 ] || command="$command $*"
[ "${BENCH_WINDOWS:-1}" = 0 ] && command="BENCH_WINDOWS=0 $command"
[ -n "${BENCH_MIN_TIME:-}" ] && command="BENCH_MIN_TIME=$BENCH_MIN_TIME $command"
[ -n "${BENCH_CPU:-}" ] && command="BENCH_CPU=$BENCH_CPU $command"
[ -n "${BENCH_BUILD:-}" ] && command="BENCH_BUILD=$BENCH_BUILD $command"
mkdir -p docs
{
    echo "# Performance"
    echo
    echo "Written on $(date -u '+%Y-%m-%d %H:%M UTC') by"
    echo
    echo "    $command"
    echo
    echo "which took $minutes minutes and is the only source of this page (\`bench/README.md\`"
    echo "says what each step measures); every step ran on CPU ${cpu:-(unpinned but for host_bench)}."
    echo
    for section in host tables counts windows memory tool_memory; do
        cat "$build/$section.md"
        echo
    done
    printf 'What these figures rest on, and what limits them: [performance-notes.md](performance-notes.md).\n'
} >docs/performance.md
echo "wrote docs/performance.md"
