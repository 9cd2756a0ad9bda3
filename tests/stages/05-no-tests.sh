#!/bin/sh
# SPDX-License-Identifier: MIT
# Without tests: configures and builds with -DBUILD_TESTING=OFF in a fresh
# build-no-tests/, then runs the built tool on an example.  GoogleTest is
# refused to CMake (its required lookup would fail the configuration), and
# the cache must show that neither it, Google Benchmark, re2c nor the test
# programs' tools were looked for; the build holds no test.  (flex is looked
# for, not required: it serves the target regen_tables alone.)
set -e
cd "$(dirname "$0")/../.."

fail() {
    echo "05-no-tests: $*" >&2
    exit 1
}
dir=build-no-tests
rm -rf "$dir"
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
      -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
for entry in GTest_DIR benchmark_DIR RE2C_EXECUTABLE PRLIMIT_EXECUTABLE CHROMIUM_EXECUTABLE; do
    if grep -q "^$entry:" "$dir/CMakeCache.txt"; then
        fail "$entry was looked for with BUILD_TESTING=OFF"
    fi
done
cmake --build "$dir" -j"$jobs"
tests=$(ctest --test-dir "$dir" -N | sed -n 's/^Total Tests: //p')
[ "$tests" = 0 ] || fail "the build holds $tests tests"

# The tool runs, on the example of the README, and prints what it prints there.
out=$dir/command_line.out
"$dir/programs/cli/formulalex" --format summary examples/mistakes.fml > "$out" ||
    fail "the tool failed"
cmp "$out" tests/examples/command_line.out || fail "the tool printed otherwise than tests/examples/command_line.out"
echo "05-no-tests: built without tests; the tool runs"
