#!/bin/sh
# SPDX-License-Identifier: MIT
# Every GoogleTest program of the native build (build/) under valgrind
# memcheck: any invalid access, use of uninitialised memory or leak fails
# the stage.  Left out, and why:
#   *DeathTest*   they fork or re-run the program to watch it die; one
#                 limits the address space, which valgrind cannot run under
#   Pathological* huge inputs, too slow under valgrind (they run natively
#                 and under the sanitizers)
#   AllocationsCounted*  they count bytes through the program's own
#                 operator new, which valgrind replaces with its own
# The differential test runs a small sample here.
# Mismatched new/free reports are off: scanner_tests replaces operator new
# and delete to count allocations, and its inlined delete calls free on
# blocks that valgrind saw come from its own operator new.  AddressSanitizer
# checks such mismatches in tests/stages/10-sanitizers.sh.
set -e
cd "$(dirname "$0")/../.."
jobs=${JOBS:-$(nproc)}
programs=build/valgrind-programs.txt
cmake -DBUILD_DIR=build "-DGTEST_FILTER=-*DeathTest*:Pathological*:AllocationsCounted*" \
    -P tests/list_gtest_programs.cmake > "$programs"
echo "valgrind over $(wc -l < "$programs") programs"
[ -s "$programs" ]
export FORMULALEX_DIFF_FORMULAS=${FORMULALEX_VALGRIND_DIFF_FORMULAS:-3000}
# xargs fails when any run fails; each run's log is shown when it fails.
xargs -P "$jobs" -I{} sh -c '
    set -f; set -- {}
    log="$1.valgrind.log"
    if valgrind --error-exitcode=99 --leak-check=full --show-mismatched-frees=no \
           --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect \
           "$@" > "$log" 2>&1; then
        echo "valgrind clean: $*"
    else
        cat "$log"; echo "valgrind FAILED: $*"; exit 1
    fi' < "$programs"
