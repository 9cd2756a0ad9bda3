#!/bin/sh
# SPDX-License-Identifier: MIT
# The thread test built with ThreadSanitizer (clang), in build-tsan/: many
# threads, each with its own scanners and Lex calls; any data race fails it.
set -e
cd "$(dirname "$0")/../.."
jobs=${JOBS:-$(nproc)}
CC=clang CXX=clang++ cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFORMULALEX_SANITIZE=thread
cmake --build build-tsan -j"$jobs" --target thread_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build-tsan/tests/thread_tests
