#!/bin/sh
# SPDX-License-Identifier: MIT
# The web package's benchmark, not a test: builds the native road
# (build/bench/web_batch_road) and the wasm build, installs the tests' npm
# packages and the demo there (through their CTest set-ups), then runs
# bench/web/run.js, which prints the figures of docs/web.md ("Speed") and
# keeps them in build-wasm/bench-web/report.md.  BENCH_ROUNDS rounds per
# pass (7), three passes interleaved.
set -e
cd "$(dirname "$0")/../.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j8 --target web_batch_road
cmake --preset wasm >/dev/null
cmake --build build-wasm -j8
ctest --test-dir build-wasm -R 'web\.(node_packages|demo_packages|demo_build)$' >/dev/null
node bench/web/run.js build build-wasm
