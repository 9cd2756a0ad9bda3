#!/bin/sh
# SPDX-License-Identifier: MIT
# The web package: the wasm preset (clang's wasm32-wasi, in a fresh
# build-wasm/) builds formulalex.wasm and the package folder; the binding's
# C++ passes .clang-tidy's checks with that build's compile commands; its
# CTest suite installs the tests' npm packages from the committed
# package-lock.json into the build tree (npm ci), runs the Node tests
# against the native tool and face_reference of build/, packs the package and installs it
# offline into an empty project used from Node, from TypeScript and from a
# page bundled by esbuild in Debian's Chromium, builds the demo pages
# (npm ci, npm run build) and drives their CodeMirror and Monaco editors in
# Chromium.  Needs deps/web.txt (and Node with npm).
set -eu
cd "$(dirname "$0")/../.."

fail() {
    echo "30-web: $*" >&2
    exit 1
}
[ -x build/programs/cli/formulalex ] || fail "the native build in build/ comes first"
[ -x build/tests/faces/face_reference ] || fail "the native build in build/ has no tests/faces/face_reference"
dir=build-wasm
rm -rf "$dir"
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
cmake --preset wasm -DFORMULALEX_NATIVE_BUILD="$PWD/build" >/dev/null
cmake --build "$dir" -j"$jobs"
# The size table of docs/web.md: each row's files (the names in its first
# cell), raw and gzipped, in kilobytes of 1,000 bytes rounded to the nearest.
package=$dir/bindings/web/package
kb() { echo $((($1 + 500) / 1000)); }
rows=$(sed -n '/^### Size$/,/^Sizes in kilobytes/p' docs/web.md | grep '^| `')
[ -n "$rows" ] || fail "docs/web.md has no size table"
echo "$rows" | while IFS='|' read -r _ first raw gzipped _; do
    files=$(echo "$first" | grep -o '`[^`]*\.\(js\|wasm\)`' | tr -d '`' | tr '\n' ' ')
    bytes=$(cd "$package" && cat $files | wc -c)
    packed=$(cd "$package" && cat $files | gzip -9 | wc -c)
    echo "30-web: $files$bytes bytes, $packed gzipped"
    want="$(kb "$bytes") kB|$(kb "$packed") kB"
    got="$(echo $raw)|$(echo $gzipped)"
    [ "$got" = "$want" ] ||
        fail "docs/web.md gives $files$got (raw|gzip -9); measured $want: write the measured sizes"
done

if command -v clang-tidy >/dev/null 2>&1; then
    clang-tidy -p "$dir" --quiet bindings/web/wasm/*.cpp >"$dir/tidy.log" 2>&1 || {
        grep -E 'warning:|error:' "$dir/tidy.log" >&2 || tail -n 40 "$dir/tidy.log" >&2
        fail "clang-tidy found problems ($dir/tidy.log)"
    }
else
    [ "${FORMULALEX_REQUIRE_ALL:-0}" != 1 ] || fail "clang-tidy not found (deps/style.txt)"
fi
ctest --test-dir "$dir" --output-on-failure -j4
echo "30-web: the package's tests pass"
