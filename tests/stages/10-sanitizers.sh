#!/bin/sh
# SPDX-License-Identifier: MIT
# The whole test suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang), in build-sanitize/.  Any report fails
# the test that caused it: UBSan stops at its first finding, LeakSanitizer
# reports leaks at exit (system libraries' own, such as GTK's in the widget
# test, are suppressed by tests/sanitizers/lsan.supp).  The differential
# test runs a smaller sample here.
#
# Left out: the tests that load the library into a program built elsewhere
# (SciTE, and the consumers built against the installed tree and the Debian
# package), since an instrumented library needs the sanitizer runtime in the
# program itself; and install.relocated, which finds no path of either tree
# in an installation: the sanitizers' reports carry the compiler's own
# paths of the sources, which no prefix map rewrites.
set -e
cd "$(dirname "$0")/../.."
jobs=${JOBS:-$(nproc)}
CC=clang CXX=clang++ cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFORMULALEX_SANITIZE=ON
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 \
LSAN_OPTIONS=suppressions="$PWD/tests/sanitizers/lsan.supp":print_suppressions=0 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
FORMULALEX_DIFF_FORMULAS=${FORMULALEX_DIFF_FORMULAS:-200000} \
    ctest --test-dir build-sanitize --output-on-failure -j"$jobs" \
          -E '^(scite_session.*|example[.]install_and_consume|install[.](package_and_consume|relocated))$'
