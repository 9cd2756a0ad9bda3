#!/bin/sh
# SPDX-License-Identifier: MIT
# The habits the build enforces: every hand-written C and C++ source in the
# one format of .clang-format (clang-format --dry-run -Werror), and the
# shipped sources (src/, programs/, bindings/) free of what .clang-tidy's
# checks find, with the compile commands of a configuration of their own
# (build-style/, without tests); the Python extension, which setuptools
# builds, with its own flags and Python's headers as system headers.  Needs
# clang-format, clang-tidy, git and Debian's python3-dev (deps/style.txt).
# Every JavaScript file in Prettier's format (.prettierrc.json) and clean
# under ESLint (tests/style/eslint.config.mjs), both installed from the
# lock of tests/style/ into build-style/npm (tests/style/install.sh; Node
# and npm from deps/style.sh); every Python file in black's format
# (bindings/python/pyproject.toml) and clean under flake8 (.flake8), Debian's
# black and flake8 (deps/style.txt).
set -eu
cd "$(dirname "$0")/../.."

fail() {
    echo "01-style: $*" >&2
    exit 1
}
command -v git >/dev/null 2>&1 || fail "git not found (setup.sh installs deps/style.txt)"
command -v clang-format >/dev/null 2>&1 || fail "clang-format not found (setup.sh installs deps/style.txt)"
command -v black >/dev/null 2>&1 || fail "black not found (setup.sh installs deps/style.txt)"
command -v flake8 >/dev/null 2>&1 || fail "flake8 not found (setup.sh installs deps/style.txt)"
command -v node >/dev/null 2>&1 || fail "node not found (setup.sh installs deps/style.txt: deps/style.sh)"
command -v clang-tidy >/dev/null 2>&1 || fail "clang-tidy not found (setup.sh installs deps/style.txt)"
tidy_runner=$(command -v run-clang-tidy || command -v run-clang-tidy-14) ||
    fail "run-clang-tidy not found (setup.sh installs deps/style.txt)"

# The committed sources; the fuzz corpora are data, and the generated
# tables (src/scanner/tables.inc) are not C++ by name.
sources=$(git ls-files '*.c' '*.cpp' '*.h' | grep -v '^fuzz/corpus/')
echo "01-style: clang-format --dry-run -Werror on $(echo "$sources" | wc -l) files"
# shellcheck disable=SC2086
clang-format --dry-run -Werror $sources ||
    fail "clang-format: sources out of format; fix: clang-format -i \$(git ls-files '*.c' '*.cpp' '*.h' | grep -v '^fuzz/corpus/')"

# The JavaScript files: no generated or bundled file is committed (the
# package's tokens.js is written from tokens.js.in into the build tree).
npm_tools=build-style/npm
sh tests/style/install.sh "$npm_tools" || fail "the JavaScript tools did not install into $npm_tools"
scripts=$(git ls-files '*.js' '*.mjs' '*.cjs')
echo "01-style: prettier --check on $(echo "$scripts" | wc -l) JavaScript files"
# shellcheck disable=SC2086
"$npm_tools/node_modules/.bin/prettier" --check --log-level warn $scripts ||
    fail "prettier: files out of format (listed above); fix: $npm_tools/node_modules/.bin/prettier --write \$(git ls-files '*.js' '*.mjs' '*.cjs')"
echo "01-style: eslint on $(echo "$scripts" | wc -l) JavaScript files"
# shellcheck disable=SC2086
"$npm_tools/node_modules/.bin/eslint" --config "$npm_tools/eslint.config.mjs" --max-warnings 0 $scripts ||
    fail "eslint found problems (listed above); fix them by hand, and check with: $npm_tools/node_modules/.bin/eslint --config $npm_tools/eslint.config.mjs \$(git ls-files '*.js' '*.mjs' '*.cjs')"

# The Python files: black's format, then flake8.
python_files=$(git ls-files '*.py')
echo "01-style: black --check on $(echo "$python_files" | wc -l) Python files"
# shellcheck disable=SC2086
black --config bindings/python/pyproject.toml --check --quiet $python_files || {
    black --config bindings/python/pyproject.toml --check $python_files 2>&1 | grep '^would reformat' >&2 || true
    fail "black: files out of format (listed above); fix: black --config bindings/python/pyproject.toml \$(git ls-files '*.py')"
}
echo "01-style: flake8 on $(echo "$python_files" | wc -l) Python files"
# shellcheck disable=SC2086
flake8 $python_files ||
    fail "flake8 found problems (listed above); fix them by hand, and check with: flake8 \$(git ls-files '*.py')"

jobs=$(nproc)
cmake -S . -B build-style -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
      -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
shipped=$(git ls-files 'src/*.cpp' 'programs/*.cpp')
echo "01-style: clang-tidy on $(echo "$shipped" | wc -l) shipped sources"
# shellcheck disable=SC2086
"$tidy_runner" -p build-style -quiet -j "$jobs" $shipped >build-style/tidy.log 2>&1 || {
    grep -E 'warning:|error:' build-style/tidy.log >&2 || tail -n 40 build-style/tidy.log >&2
    fail "clang-tidy found problems (build-style/tidy.log); fix them by hand, and check again with: sh tests/stages/01-style.sh"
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
        fail "clang-tidy found problems in $source (build-style/tidy.log); fix them by hand, and check again with: sh tests/stages/01-style.sh"
    }
done
echo "01-style: format and checks clean"
