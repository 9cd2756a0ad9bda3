#!/bin/sh
# SPDX-License-Identifier: MIT
# needs.sh PACKAGE CHECK [PACKAGE CHECK]... -- COMMAND [ARG]...
# Runs COMMAND when every shell command CHECK succeeds (a plug-in is found
# only by asking its editor, so this is checked when the test runs).
# Otherwise cmake/skip_test.sh ends the test as every test with a missing
# package ends: skipped, naming the Debian package of deps/lsp.txt that
# brings what CHECK looked for, or failed under FORMULALEX_REQUIRE_ALL=1.
here=$(dirname "$0")
while [ "$#" -ge 2 ] && [ "$1" != "--" ]; do
    package=$1 check=$2
    shift 2
    if ! sh -c "$check" >/dev/null 2>&1; then
        exec sh "$here/../../cmake/skip_test.sh" "$package" deps/lsp.txt
    fi
done
[ "$1" = "--" ] || { echo "usage: needs.sh PACKAGE CHECK... -- COMMAND..." >&2; exit 2; }
shift
exec "$@"
