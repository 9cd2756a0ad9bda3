#!/bin/sh
# SPDX-License-Identifier: MIT
# needs.sh PACKAGE CHECK [PACKAGE CHECK]... -- COMMAND [ARG]...
# Runs COMMAND when every shell command CHECK succeeds.  Otherwise the test
# is skipped, naming the Debian package that brings what CHECK looked for
# (exit 77, which CTest reports as a skip), or, with FORMULALEX_REQUIRE_ALL=1
# (a run where nothing may be skipped), it fails.
while [ "$#" -ge 2 ] && [ "$1" != "--" ]; do
    package=$1 check=$2
    shift 2
    if ! sh -c "$check" >/dev/null 2>&1; then
        if [ "${FORMULALEX_REQUIRE_ALL:-0}" = 1 ]; then
            echo "FAILED: needs the Debian package $package (deps/lsp.txt)"
            exit 1
        fi
        echo "SKIPPED: needs the Debian package $package (deps/lsp.txt)"
        exit 77
    fi
done
[ "$1" = "--" ] || { echo "usage: needs.sh PACKAGE CHECK... -- COMMAND..." >&2; exit 2; }
shift
exec "$@"
