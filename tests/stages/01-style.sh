#!/bin/sh
# SPDX-License-Identifier: MIT
# The habits the build enforces: every hand-written C and C++ source in the
# one format of .clang-format (clang-format --dry-run -Werror), and the
# shipped sources (src/, programs/, bindings/) free of what .clang-tidy's
# checks find, with the compile commands of a configuration of their own
# (build-style/, without tests); the Python extension, which setuptools
# builds, with its own flags and Python's headers as system headers.  Needs
# clang-format, clang-tidy and Debian's python3-dev (deps/style.txt).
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

# The bindings' C++, which the configuration above does not compile: the
# Python extension (bindings/python/ext) with the flags of its setup.py,
# and the web module's own source (bindings/web/wasm) with the same.
python_include=$(/usr/bin/python3 -c 'import sysconfig; print(sysconfig.get_paths()["include"])' 2>/dev/null) &&
    [ -f "$python_include/Python.h" ] || fail "no Python.h (setup.sh installs deps/style.txt: python3-dev)"
python_ext=$(git ls-files 'bindings/python/ext/*.cpp')
web_module=$(git ls-files 'bindings/web/*.cpp')
echo "01-style: clang-tidy on $(echo "$python_ext" | wc -l) sources of the Python extension and $(echo "$web_module" | wc -l) of the web module"
for source in $python_ext $web_module; do
    clang-tidy -quiet "$source" -- -std=c++17 -Iinclude -Isrc -Iprograms -Ibindings/python/ext \
        -isystem "$python_include" -DFORMULALEX_BUILD_VERSION='"0"' >>build-style/tidy.log 2>&1 || {
        grep -E 'warning:|error:' build-style/tidy.log >&2 || tail -n 40 build-style/tidy.log >&2
        fail "clang-tidy found problems in $source (build-style/tidy.log)"
    }
done
echo "01-style: format and checks clean"
