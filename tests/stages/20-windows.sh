#!/bin/sh
# SPDX-License-Identifier: MIT
# Windows: cross-builds formulalex.dll for 32-bit (build-win32/) and 64-bit
# (build-win64/) Windows with MinGW-w64, then runs the CTest suite of each:
# the DLL's export and import tables, and the Windows host program under
# wine, in a wine prefix inside the build directory.  Both are built with
# warnings as errors, as the native build of CI is: a warning of a 32-bit
# or Windows build (a size_t of 32 bits, say) fails the stage.  A missing
# compiler or wine fails the stage; nothing is skipped.
set -e
cd "$(dirname "$0")/../.."

fail() {
    echo "20-windows: $*" >&2
    exit 1
}
for tool in i686-w64-mingw32-g++ x86_64-w64-mingw32-g++ wine wineserver; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool not found (setup.sh installs deps/windows.txt)"
done
if command -v dpkg >/dev/null 2>&1 && [ "$(dpkg --print-architecture)" = amd64 ]; then
    dpkg -s wine32:i386 >/dev/null 2>&1 || fail "wine32:i386 is not installed: 32-bit programs cannot run"
fi

jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
for target in win32:i686 win64:x86_64; do
    dir=build-${target%%:*}
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFORMULALEX_WERROR=ON \
          -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/mingw-w64-${target#*:}.cmake"
    cmake --build "$dir" -j"$jobs"
    status=0
    ctest --test-dir "$dir" --output-on-failure -V || status=$?
    # Stop this prefix's wine server and whatever it still runs.
    WINEPREFIX="$PWD/$dir/wineprefix" wineserver -k 2>/dev/null || true
    [ "$status" -eq 0 ] || fail "tests of $dir failed"
done
