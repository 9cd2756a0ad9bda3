#!/bin/sh
# SPDX-License-Identifier: MIT
# The file named by -o is replaced whole or not at all:
#   - a named pipe that is also the input is refused at once (no wait);
#   - a run ended by SIGTERM while it reads leaves the file as it was, and
#     no file of its own beside it;
#   - two runs that write one file at once leave the whole output of one;
#   - a file that is replaced keeps its permissions.
#   output_safety.sh TOOL FIXTURE WORK
set -u
tool=$1 fixture=$2 work=$3
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failed=0
fail() {
    echo "FAILED: $*" >&2
    failed=1
}
leftovers() {
    ls -a | grep -c 'formulalex-' || true
}

# A pipe as input and output: refused, and nothing waits.
mkfifo ff
if timeout 20 "$tool" -o ff ff 2>err.txt; then fail "a pipe that is input and output was taken"; fi
grep -q 'ff: the output is also an input' err.txt || fail "the refusal: $(cat err.txt)"

# Ended by a signal while the input (a pipe nobody writes) holds it up.
printf 'old\n' >out.txt
mkfifo slow
"$tool" -o out.txt "$fixture" slow 2>/dev/null &
run=$!
sleep 1
kill -TERM "$run"
wait "$run" 2>/dev/null
[ "$(cat out.txt)" = old ] || fail "the file after SIGTERM: $(head -c 80 out.txt)"
[ "$(leftovers)" = 0 ] || fail "a new file left beside it after SIGTERM: $(ls -a)"

# Two runs at once: the file is the whole output of one of them.
"$tool" --format summary "$fixture" >summary.txt
"$tool" --format html "$fixture" >page.html
for turn in 1 2 3 4 5; do
    "$tool" --format summary -o both.txt "$fixture" &
    one=$!
    "$tool" --format html -o both.txt "$fixture" &
    two=$!
    wait "$one" "$two"
    cmp -s both.txt summary.txt || cmp -s both.txt page.html || fail "two runs mixed their outputs (turn $turn)"
done
[ "$(leftovers)" = 0 ] || fail "new files left beside the output: $(ls -a)"

# Replaced, the file keeps its mode.
printf 'x\n' >kept.txt
chmod 640 kept.txt
"$tool" -o kept.txt "$fixture" || fail "writing kept.txt"
[ "$(stat -c %a kept.txt)" = 640 ] || fail "kept.txt's mode is $(stat -c %a kept.txt), not 640"
"$tool" "$fixture" >tokens.txt
cmp -s kept.txt tokens.txt || fail "kept.txt does not hold the output"

exit $failed
