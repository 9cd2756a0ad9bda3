#!/bin/sh
# SPDX-License-Identifier: MIT
# VS Code as its users see it.  editors/vscode/package.sh builds the
# extension's packages (.vsix, with vsce from the committed lock): for
# Linux from build/, for 64-bit Windows from build-win64/ and the universal
# one with the 32-bit server from build-win32/ (stage 20-windows builds
# both), the browser entry from build-wasm/ (stage 30-web).  Then
# tests/vscode/install.sh puts code-server and puppeteer-core into
# build/vscode from the committed lock (a stamp skips the work when nothing
# changed), and Node's test runner runs tests/vscode there: the harness
# against the workbench alone (workbench.test.js), then the extension
# (extension.test.js), each test starting code-server with fresh user data
# and showing its workbench in Debian's Chromium.  Needs deps/vscode.txt
# and Node with npm (deps/lsp.sh); without them it skips, naming what is
# missing, unless FORMULALEX_REQUIRE_ALL=1.
set -eu
cd "$(dirname "$0")/../.."

missing=
packages=$(sed 's/#.*//' deps/vscode.txt)
for package in $packages; do
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q ' installed$' ||
        missing="$missing $package:deps/vscode.txt"
done
command -v npm >/dev/null 2>&1 || missing="$missing npm:deps/lsp.sh"
if [ -n "$missing" ]; then
    for entry in $missing; do
        echo "35-vscode: SKIPPED: needs the Debian package ${entry%%:*} (${entry#*:})"
    done
    if [ "${FORMULALEX_REQUIRE_ALL:-0}" = 1 ]; then
        echo "35-vscode: FORMULALEX_REQUIRE_ALL=1: a missing package is a failure, not a skip" >&2
        exit 1
    fi
    exit 0
fi

fail() {
    echo "35-vscode: $*" >&2
    exit 1
}
[ -x build/programs/lsp/formulalex-lsp ] || fail "the native build in build/ comes first"
set --
for dir in build-win64 build-win32; do
    if [ -x "$dir/programs/lsp/formulalex-lsp.exe" ]; then
        set -- "$@" "$dir"
    elif [ "${FORMULALEX_REQUIRE_ALL:-0}" = 1 ]; then
        fail "no $dir/programs/lsp/formulalex-lsp.exe: stage 20-windows comes first"
    else
        echo "35-vscode: no $dir: its package is left out (stage 20-windows builds it)"
        break
    fi
done
web=build-wasm/bindings/web/package
if [ ! -f "$web/formulalex.wasm" ]; then
    [ "${FORMULALEX_REQUIRE_ALL:-0}" != 1 ] || fail "no $web/formulalex.wasm: stage 30-web comes first"
    echo "35-vscode: no $web: the browser entry is left out (stage 30-web builds it)"
    web=
fi
FORMULALEX_WEB_PACKAGE=${web:+$PWD/$web} sh editors/vscode/package.sh build "$@"

sh tests/vscode/install.sh build
# A watchdog only: a session that hangs ends the stage instead of CI.
timeout 600 build/vscode/bin/node --test build/vscode/tests/workbench.test.js
FORMULALEX_DOCUMENTS=$PWD/tests/vscode/documents FORMULALEX_VSIX_DIR=$PWD/build/editors/vscode \
    FORMULALEX_TOOL=$PWD/build/programs/cli/formulalex \
    timeout 900 build/vscode/bin/node --test build/vscode/tests/extension.test.js
echo "35-vscode: the VS Code tests pass"
