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
wasm=$dir/bindings/web/package/formulalex.wasm
echo "30-web: formulalex.wasm $(wc -c <"$wasm") bytes, $(gzip -9c "$wasm" | wc -c) gzipped"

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
