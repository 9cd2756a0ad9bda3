#!/bin/sh
# SPDX-License-Identifier: MIT
# VS Code as its users see it: tests/vscode/install.sh puts code-server and
# puppeteer-core into build/vscode from the committed lock (a stamp skips
# the work when nothing changed), then Node's test runner runs the smoke
# test of tests/vscode there (workbench.test.js: the harness against the
# workbench alone), each test starting code-server with fresh user data and
# showing its workbench in Debian's Chromium.  Needs deps/vscode.txt and
# Node with npm (deps/lsp.sh); without them it skips, naming what is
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

sh tests/vscode/install.sh build
# A watchdog only: a session that hangs ends the stage instead of CI.
timeout 600 build/vscode/bin/node --test build/vscode/tests/workbench.test.js
echo "35-vscode: the VS Code tests pass"
