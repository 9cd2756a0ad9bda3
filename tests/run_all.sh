#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs what is needed, builds, and runs every test: the CTest suite of
# the native build, then each stage in tests/stages/ in name order (builds
# that need their own configuration: other platforms, sanitizers, fuzzing).
# Everything is installed here, so nothing may skip: FORMULALEX_REQUIRE_ALL=1
# makes a test that lacks its package fail (cmake/skip_test.sh), in the
# native suite and in the stages' suites alike.
set -e
cd "$(dirname "$0")/.."
export FORMULALEX_REQUIRE_ALL=1
sh ./setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFORMULALEX_WERROR=ON
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
for stage in tests/stages/*.sh; do
    [ -f "$stage" ] || continue
    echo "==== $stage"
    start=$(date +%s)
    sh "$stage"
    echo "==== $stage: $(($(date +%s) - start)) s"
done
