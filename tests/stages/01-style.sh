#!/bin/sh
# SPDX-License-Identifier: MIT
# The habits the build enforces: every hand-written C and C++ source in the
# one format of .clang-format (clang-format --dry-run -Werror), and the
# shipped sources (src/, programs/) free of what .clang-tidy's checks find,
# with the compile commands of a configuration of their own
# (build-style/, without tests).  Needs clang-format and clang-tidy
# (deps/style.txt).
set -eu
cd "$(dirname "$0")/../.."

fail() {
    echo "01-style: $*" >&2
    exit 1
}
command -v clang-format >/dev/null 2>&1 || fail "clang-format not found (setup.sh installs deps/style.txt)"
command -v clang-tidy >/dev/null 2>&1 || fail "clang-tidy not found (setup.sh installs deps/style.txt)"
tidy_runner=$(command -v run-clang-tidy || command -v run-clang-tidy-14) ||
    fail "run-clang-tidy not found (setup.sh installs deps/style.txt)"

# The committed sources; the fuzz corpora are data, and the generated
# tables (src/scanner/tables.inc) are not C++ by name.
sources=$(git ls-files '*.c' '*.cpp' '*.h' | grep -v '^fuzz/corpus/')
echo "01-style: clang-format --dry-run -Werror on $(echo "$sources" | wc -l) files"
# shellcheck disable=SC2086
clang-format --dry-run -Werror $sources || fail "sources out of format: run clang-format -i on them"

jobs=$(nproc)
cmake -S . -B build-style -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
      -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
shipped=$(git ls-files 'src/*.cpp' 'programs/*.cpp')
echo "01-style: clang-tidy on $(echo "$shipped" | wc -l) shipped sources"
# shellcheck disable=SC2086
"$tidy_runner" -p build-style -quiet -j "$jobs" $shipped >build-style/tidy.log 2>&1 || {
    grep -E 'warning:|error:' build-style/tidy.log >&2 || tail -n 40 build-style/tidy.log >&2
    fail "clang-tidy found problems (build-style/tidy.log)"
}
echo "01-style: format and checks clean"
