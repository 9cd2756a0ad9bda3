#!/bin/sh
# SPDX-License-Identifier: MIT
# Instructions and mispredicted branches per token on the 4 MB mixed corpus,
# for the library and the re2c and flex -Cf peers, per token and in
# batches, as a Markdown section on standard output (bench/run.sh puts it
# in docs/performance.md).  Each count is one run of bench/token_loop,
# which runs one road: with perf stat when the hardware counters can be
# read (the counts of a run of 0 rounds taken from those of ROUNDS rounds,
# so that only the road counts), otherwise with callgrind's simulation
# (--branch-sim=yes), which counts the road's function alone.
#
#   sh bench/counts.sh BUILD_DIR
set -e
loop="$1/bench/token_loop"
[ -x "$loop" ] || { echo "counts.sh: $loop is not built" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rounds=20

# perf's count of EVENT in FILE (perf stat -x, output).
perf_count() { awk -F, -v e="$2" '$3 ~ "^" e { print $1 }' "$1"; }

tool=callgrind
if command -v perf >/dev/null 2>&1 &&
    perf stat -x, -o "$work/probe" -e instructions,branch-misses true >/dev/null 2>&1 &&
    perf_count "$work/probe" instructions | grep -q '^[0-9][0-9]*$' &&
    perf_count "$work/probe" branch-misses | grep -q '^[0-9][0-9]*$'; then
    tool=perf
fi

# One line per road: road, scanner, tokens, instructions, mispredicted branches.
measure() { # ROAD SCANNER FUNCTION
    if [ "$tool" = perf ]; then
        perf stat -x, -o "$work/base" -e instructions,branch-misses "$loop" "$1" "$2" 0 >/dev/null
        tokens=$(perf stat -x, -o "$work/run" -e instructions,branch-misses \
            "$loop" "$1" "$2" $rounds | awk '{ print $1 }')
        ins=$(($(perf_count "$work/run" instructions) - $(perf_count "$work/base" instructions)))
        miss=$(($(perf_count "$work/run" branch-misses) - $(perf_count "$work/base" branch-misses)))
    else
        tokens=$(valgrind --tool=callgrind --branch-sim=yes --collect-atstart=no \
            --toggle-collect="roads::$3*" --callgrind-out-file="$work/out" \
            "$loop" "$1" "$2" 1 2>/dev/null | awk '{ print $1 }')
        # summary: Ir Bc Bcm Bi Bim
        set -- "$1" "$2" "$3" $(sed -n 's/^summary: //p' "$work/out")
        ins=$4
        miss=$(($6 + $8))
    fi
    echo "$1 $2 $tokens $ins $miss"
}

{
    measure tokens library HostTokenize
    measure tokens re2c PeerTokenize
    measure tokens flex-Cf PeerTokenize
    measure batches library HostBatches
    measure batches re2c PeerBatches
    measure batches flex-Cf PeerBatches
} >"$work/rows"

echo "## Instructions and mispredicted branches per token"
echo
if [ "$tool" = perf ]; then
    echo "Counted by the processor (\`perf stat\`) over $rounds rounds of the 4 MB mixed corpus, less a run"
    echo "of 0 rounds (the program's start, the corpus, the library's loading):"
    echo
    echo "    perf stat -x, -e instructions,branch-misses $loop ROAD SCANNER $rounds"
    echo "    perf stat -x, -e instructions,branch-misses $loop ROAD SCANNER 0"
else
    echo "The hardware counters cannot be read here (\`perf stat -e instructions,branch-misses\` is"
    echo "not supported), so callgrind counts the instructions of the road's function, callees"
    echo "included, and simulates the branch predictor (conditional and indirect branches"
    echo "mispredicted), over one pass of the 4 MB mixed corpus:"
    echo
    echo "    valgrind --tool=callgrind --branch-sim=yes --collect-atstart=no \\"
    echo "        --toggle-collect='roads::FUNCTION*' $loop ROAD SCANNER 1"
    echo
    echo "with FUNCTION HostTokenize (the library per token), PeerTokenize (a peer per token),"
    echo "HostBatches or PeerBatches (in batches of 1,024)."
fi
echo
echo "| road | scanner | tokens | instructions per token | mispredicted branches per token |"
echo "|---|---|---:|---:|---:|"
awk '{ printf "| %s | %s | %d | %.1f | %.2f |\n", $1, $2, $3, $4 / $3, $5 / $3 }' "$work/rows"
