#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a command with DISPLAY set to a fresh virtual X server, which is shut
# down afterwards; the command's exit status is the result.  The server
# picks a free display itself (-displayfd), so tests may run in parallel.
#     with_xvfb.sh WIDTHxHEIGHT command [argument...]
set -e
command -v Xvfb >/dev/null || { echo "Xvfb is not installed (package xvfb, see deps/lexilla.txt)" >&2; exit 1; }
size=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>"$work/log" &
server=$!
# Xvfb writes the display number once it accepts connections.
tries=0
while [ ! -s "$work/display" ]; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ] || ! kill -0 $server 2>/dev/null; then
        echo "Xvfb did not start:" >&2
        cat "$work/log" >&2
        exit 1
    fi
    sleep 0.1
done
status=0
DISPLAY=:$(cat "$work/display") "$@" || status=$?
kill $server
wait $server 2>/dev/null || true
exit $status
