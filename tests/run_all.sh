#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs what is needed, builds, and runs every test: the CTest suite of
# the native build, then each stage in tests/stages/ in name order (builds
# that need their own configuration: other platforms, sanitizers, fuzzing).
set -e
cd "$(dirname "$0")/.."
sh ./setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
for stage in tests/stages/*.sh; do
    [ -f "$stage" ] || continue
    echo "==== $stage"
    sh "$stage"
done
