#!/bin/sh
# SPDX-License-Identifier: MIT
# A short run of every fuzz target (fuzz/README.md), all at once, with
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer, under a
# memory limit, in build-fuzz/.  Each starts from the committed corpus and the examples;
# FORMULALEX_FUZZ_SECONDS sets the time per target (default 60).  A crash or
# a failed check fails the stage; the input is left in build-fuzz/artifacts/.
set -e
cd "$(dirname "$0")/../.."
jobs=${JOBS:-$(nproc)}
seconds=${FORMULALEX_FUZZ_SECONDS:-60}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFORMULALEX_SANITIZE=ON -DFORMULALEX_FUZZ=ON
cmake --build build-fuzz -j"$jobs" --target fuzzers
mkdir -p build-fuzz/artifacts
pids=""
for target in $(cat build-fuzz/fuzz/targets.txt); do
    work=build-fuzz/corpus/$target
    mkdir -p "$work"
    seeds=examples
    [ -d "fuzz/corpus/$target" ] && seeds="fuzz/corpus/$target $seeds"
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
        -rss_limit_mb=2048 -malloc_limit_mb=512 \
        -dict=fuzz/formula.dict -print_final_stats=1 \
        -artifact_prefix="build-fuzz/artifacts/$target-" "$work" $seeds \
        > "build-fuzz/fuzz-$target.log" 2>&1 &
    pids="$pids $!:$target"
done
failed=0
for entry in $pids; do
    pid=${entry%%:*}
    target=${entry#*:}
    if wait "$pid"; then
        echo "fuzz_$target: $(grep -E '^stat::number_of_executed_units' "build-fuzz/fuzz-$target.log" | awk '{print $2}') runs, no failure"
    else
        tail -n 60 "build-fuzz/fuzz-$target.log"
        echo "fuzz_$target FAILED (log: build-fuzz/fuzz-$target.log)"
        failed=1
    fi
done
exit "$failed"
