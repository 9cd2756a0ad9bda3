#!/bin/sh
# SPDX-License-Identifier: MIT
# Output that cannot be written is an error for every kind of run: to a full
# device (/dev/full) the tool exits 1 and says why, for the help and the
# version as for a file's tokens and its check (whose file errors are 2).
#   sh full_device.sh TOOL EXAMPLE
set -u
tool=$1
example=$2
err=$(mktemp)
trap 'rm -f "$err"' EXIT
failed=0
while read -r want args; do
    # shellcheck disable=SC2086
    "$tool" $args "$example" >/dev/full 2>"$err"
    status=$?
    if [ "$status" -ne "$want" ] || ! grep -q '^formulalex: standard output: cannot write' "$err"; then
        echo "formulalex $args $example >/dev/full: exit $status (want $want), said: $(cat "$err")" >&2
        failed=1
    fi
done <<'CASES'
1 --help
1 --version
1 --format tokens
1 --format json
2 --check
CASES
exit $failed
