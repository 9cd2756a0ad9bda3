#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs SciTE (on the display in DISPLAY) with the FORMULA lexer of the given
# library, lets scite_session.lua colour and snapshot the documents, takes a
# screenshot of the last one, and quits SciTE through its director fifo.
#     scite_session.sh LIBRARY OUTPUT_DIR SCREENSHOT DOCUMENT...
set -e
command -v SciTE >/dev/null || { echo "SciTE is not installed (package scite, see deps/lexilla.txt)" >&2; exit 1; }
command -v import >/dev/null || { echo "import is not installed (package imagemagick, see deps/lexilla.txt)" >&2; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
library=$1 out=$2 screenshot=$3
shift 3
rm -rf "$out"
mkdir -p "$out/home" "$out/tmp"

# A home of its own: SciTE reads only these user settings, and keeps its
# director fifo and session files away from any other SciTE.
cat >"$out/home/.SciTEUser.properties" <<PROPERTIES
lexilla.path=.;$library
import $here/../../share/scite/formula
ext.lua.startup.script=$here/scite_session.lua
formulatest.out=$out
formulatest.count=$#
check.if.already.open=0
save.session=0
save.recent=0
save.position=0
load.on.activate=0
caret.period=0
position.left=0
position.top=0
position.width=800
position.height=420
split.vertical=0
output.initial.hide=1
statusbar.visible=0
toolbar.visible=0
tabbar.visible=0
font.base=font:DejaVu Sans Mono,size:11
font.monospace=font:DejaVu Sans Mono,size:11
font.comment=font:DejaVu Sans Mono,size:11
PROPERTIES

HOME="$out/home" SciTE_USERHOME="$out/home" TMPDIR="$out/tmp" SciTE "$@" \
    >"$out/scite.log" 2>&1 &
scite=$!
tries=0
until [ -e "$out/done" ]; do
    tries=$((tries + 1))
    if [ $tries -gt 300 ] || ! kill -0 $scite 2>/dev/null; then
        echo "SciTE did not finish the session:" >&2
        cat "$out/scite.log" >&2
        kill $scite 2>/dev/null || true
        exit 1
    fi
    sleep 0.1
done
# The screenshot, once SciTE has painted the coloured document: until then
# the screen holds only a few colours.
sleep 0.5
shots=0
until import -window root -strip "$screenshot" &&
      [ "$(identify -format %k "$screenshot")" -ge 64 ]; do
    shots=$((shots + 1))
    if [ $shots -gt 20 ]; then
        echo "SciTE showed no coloured document" >&2
        kill $scite
        exit 1
    fi
    sleep 0.5
done
printf 'quit:\n' >"$out/tmp/SciTE.$scite.in"
wait $scite
