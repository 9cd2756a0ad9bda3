#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the shell blocks of the documents as they are written, so that a
# document cannot drift from what works.  A block is run when the line
# just before its opening fence is the mark
#     <!-- run: TAG -->
# (invisible in the rendered page); TAG says who runs it: `ctest` the
# native suite (the test docs.blocks), `python` the Python stage, and so on.
# A block without a mark is not run here: setup.sh as root, commands that
# need the network, whole stages; those are run by tests/run_all.sh and
# the stages themselves.  A block whose first line begins with `$ ` is a
# session: its commands are run one by one and what each writes must be
# the lines shown after it; any other block is a script that must succeed.
#     sh tests/docs/run_blocks.sh TAG DIR OUT FILE...
# Each block of each FILE marked TAG runs with `sh -eu`, in DIR (the
# checkout's root, or a scratch folder of the build tree made to look like
# it), its text and output kept in OUT (a folder of the build tree, emptied
# first) and shown when it fails.  Fails when a block fails, or when no
# block is marked TAG.
set -eu
[ $# -ge 4 ] || { echo "usage: run_blocks.sh TAG DIR OUT FILE..." >&2; exit 2; }
tag=$1
dir=$(cd "$2" && pwd)
rm -rf "$3"
mkdir -p "$3"
out=$(cd "$3" && pwd)
shift 3
count=0
# fail WHAT FILE: says which block failed, with its text and output.
fail() {
    echo "doc-blocks: the block at $1 failed:" >&2
    sed 's/^/    /' "$2" >&2
    echo "its output:" >&2
    tail -n 40 "$2.log" >&2
    exit 1
}
for file in "$@"; do
    name=$(echo "$file" | tr '/.' '__')
    # Writes NAME-LINE.sh for each marked block (LINE: the line of its
    # opening fence) and lists them, in order.
    awk -v tag="$tag" -v out="$out" -v name="$name" '
        block != "" && /^```/ { close(block); block = ""; next }
        block != "" { print > block; next }
        marked && /^```(sh|shell)?$/ {
            block = sprintf("%s/%s-%d.sh", out, name, NR); printf "" > block; print block
            marked = 0; next
        }
        { marked = ($0 == "<!-- run: " tag " -->") }
    ' "$file" >"$out/list"
    while read -r block; do
        line=${block##*-}
        line=${line%.sh}
        count=$((count + 1))
        echo "doc-blocks: $file:$line"
        if head -n 1 "$block" | grep -q '^\$ '; then
            # A session: each `$ COMMAND` is run by bash, as a user types
            # it, and what it writes (standard output and error) must be
            # the lines that follow it, up to the next command.
            awk -v base="${block%.sh}" '
                /^\$ / { n++; cmd = sprintf("%s.%d.cmd", base, n); want = cmd ".expected"
                         print substr($0, 3) > cmd; printf "" > want; print cmd; next }
                { print > want }
            ' "$block" >"$block.commands"
            while read -r cmd; do
                (cd "$dir" && bash "$cmd" </dev/null) >"$cmd.got" 2>&1 || true
                if ! cmp -s "$cmd.got" "$cmd.expected"; then
                    { echo "\$ $(cat "$cmd")"; diff "$cmd.expected" "$cmd.got" || true; } >"$block.log"
                    fail "$file:$line" "$block"
                fi
            done <"$block.commands"
        elif ! (cd "$dir" && sh -eu "$block" </dev/null) >"$block.log" 2>&1; then
            fail "$file:$line" "$block"
        fi
    done <"$out/list"
done
[ "$count" -gt 0 ] || { echo "doc-blocks: no block is marked <!-- run: $tag --> in $*" >&2; exit 1; }
echo "doc-blocks: $count blocks ran as written"
