#!/bin/sh
# SPDX-License-Identifier: MIT
# The 32-bit Windows DLL under wine against the reference scanners compiled
# for i686 (wine runs native code at native speed): builds build-win32/ as
# tests/stages/20-windows.sh does, runs bench/windows/dll_bench and writes
# docs/performance-windows.md.
set -e
cd "$(dirname "$0")/../.."
dir=build-win32
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-i686.cmake >/dev/null
cmake --build "$dir" -j8 --target dll_bench
{
    echo "# Performance of the 32-bit Windows DLL"
    echo
    echo "\`sh bench/windows/run.sh\`: formulalex.dll built for i686 with MinGW-w64, under"
    echo "wine $(wine --version 2>/dev/null), against flex's and re2c's scanners of the same rules compiled"
    echo "for i686 with the same compiler and flags; the exported tokenizer road, token"
    echo "by token; medians of nine timed rounds ($(date -u +%Y-%m-%d), $(nproc) cores)."
    echo
    env WINEPREFIX="$PWD/$dir/wineprefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= \
        wine "$dir/dll_bench.exe" | tr -d '\r'
} > docs/performance-windows.md
echo "wrote docs/performance-windows.md"
