#!/bin/sh
# SPDX-License-Identifier: MIT
# The 32-bit Windows DLL under wine against the reference scanners compiled
# for i686 into the same program (wine runs native code at native speed):
# builds build-win32/ with the win32 preset, runs bench/windows/dll_bench
# there and prints its figures as a Markdown section on standard output
# (bench/run.sh puts it in docs/performance.md).
set -e
cd "$(dirname "$0")/../.."
dir=build-win32
for tool in i686-w64-mingw32-g++ wine wineserver; do
    command -v "$tool" >/dev/null 2>&1 ||
        { echo "bench/windows/run.sh: $tool not found (setup.sh installs deps/windows.txt)" >&2; exit 1; }
done
cmake --preset win32 >/dev/null
cmake --build "$dir" -j4 --target dll_bench >&2
prefix="$PWD/$dir/wineprefix"
echo "## The 32-bit Windows DLL under wine"
echo
echo "\`sh bench/windows/run.sh\`: formulalex.dll built for i686 with MinGW-w64 (the win32 preset), under"
echo "$(wine --version 2>/dev/null), loaded with \`LoadLibrary\` and called through the pointers that"
echo "\`GetProcAddress\` gave, against flex's and re2c's scanners of the same rules compiled for i686"
echo "with the same compiler and flags into the same program (\`bench/windows/dll_bench.cpp\`). The"
echo "same roads as above: per token (\`YYLex\`, \`YYLeng\`) and in batches of 1,024"
echo "(\`formulalex_next_tokens\` against the peers filling the same arrays). Every peer gave the"
echo "library's tokens on both roads first. Medians of nine rounds, the contenders of each text"
echo "interleaved in every round."
echo
status=0
env WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= \
    wine "$dir/dll_bench.exe" >"$dir/dll_bench.md" 2>"$dir/dll_bench.log" || status=$?
WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
if [ "$status" -ne 0 ]; then
    grep -v '^wine: ' "$dir/dll_bench.log" >&2
    echo "bench/windows/run.sh: dll_bench failed" >&2
    exit 1
fi
tr -d '\r' <"$dir/dll_bench.md"
