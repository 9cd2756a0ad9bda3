#!/bin/sh
# SPDX-License-Identifier: MIT
# A fresh Debian 12, as a new user meets it: a minimal bookworm made by
# debootstrap --variant=minbase, from the package source that the host's apt
# uses, in a temporary directory.  A clone of the checkout (its committed
# files only) goes in; in a chroot, with /proc and /dev/pts mounted, the
# README's first command runs exactly as the README's first code block
# writes it, and then the native CTest suite, which must pass: tests that
# need packages beyond deps/base.txt skip there, naming them.
#
# The fresh base system is kept as a tarball, build/fresh-debian/base.tar,
# to save the debootstrap on later runs (remove it to make a new one);
# `setup.sh base` and the build run in a fresh copy of it every time.  The
# chroot, /proc and /dev/pts are removed and unmounted on the way out,
# whatever happens.  Needs root (or sudo) and debootstrap (deps/fresh.txt).
set -eu
cd "$(dirname "$0")/../.."
checkout=$PWD

fail() {
    echo "03-fresh-debian: $*" >&2
    exit 1
}
if [ "$(id -u)" -ne 0 ]; then
    exec sudo sh "$checkout/tests/stages/${0##*/}" "$@"
fi
command -v debootstrap >/dev/null 2>&1 || fail "debootstrap not found (setup.sh installs deps/fresh.txt)"
command -v git >/dev/null 2>&1 || fail "git not found"
suite=bookworm

# Every Debian entry of the host's apt sources, one "URI SUITE COMPONENT..."
# per line: one-line sources.list files and deb822 .sources files alike.
apt_entries() {
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        sed 's/#.*//' "$file" | awk '
            $1 == "deb" {
                i = 2
                if ($i ~ /^\[/) { while (i < NF && $i !~ /\]$/) i++; i++ }
                line = $i " " $(i + 1)
                for (j = i + 2; j <= NF; j++) line = line " " $j
                print line
            }'
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk '
            function flush(  n, m, a, b, u, s) {
                if (types ~ /(^| )deb( |$)/ && enabled != "no") {
                    n = split(uris, u, " "); m = split(suites, s, " ")
                    for (a = 1; a <= n; a++) for (b = 1; b <= m; b++) print u[a], s[b], components
                }
                types = uris = suites = components = enabled = key = ""
            }
            /^#/ { next }
            /^[ \t]*$/ { flush(); next }
            /^[ \t]/ { value = $0; sub(/^[ \t]+/, "", value); field[key] = field[key] " " value; set(); next }
            {
                key = tolower(substr($0, 1, index($0, ":") - 1))
                value = substr($0, index($0, ":") + 1); sub(/^[ \t]+/, "", value); sub(/[ \t]+$/, "", value)
                field[key] = value; set()
            }
            function set() {
                if (key == "types") types = field[key]
                else if (key == "uris") uris = field[key]
                else if (key == "suites") suites = field[key]
                else if (key == "components") components = field[key]
                else if (key == "enabled") enabled = tolower(field[key])
            }
            END { flush() }' "$file"
    done
}
entries=$(apt_entries | awk -v suite="$suite" '$2 == suite || index($2, suite "-") == 1')
mirror=$(printf '%s\n' "$entries" | awk -v suite="$suite" '$2 == suite { print $1; exit }')
[ -n "$mirror" ] || fail "the host's apt sources name no $suite archive"

cache=$checkout/build/fresh-debian
mkdir -p "$cache"
work=$(mktemp -d "${TMPDIR:-/tmp}/formulalex-fresh.XXXXXX")
root=$work/root
cleanup() {
    status=$?
    trap - EXIT INT TERM HUP
    # Whatever still runs in the chroot (a test left behind) ends first.
    for proc in /proc/[0-9]*; do
        if [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ]; then
            kill -9 "${proc#/proc/}" 2>/dev/null || true
        fi
    done
    for mounted in "$root/dev/pts" "$root/proc"; do
        if mountpoint -q "$mounted" 2>/dev/null; then
            umount "$mounted" || umount -l "$mounted" || true
        fi
    done
    # Never beyond the tree's own file system, should /proc still be there.
    rm -rf --one-file-system "$work"
    exit $status
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

started=$(date +%s)
if [ -f "$cache/base.tar" ] && [ "$(cat "$cache/base.source" 2>/dev/null)" = "$mirror $suite" ]; then
    echo "03-fresh-debian: the fresh $suite from $cache/base.tar"
    mkdir "$root"
    tar -C "$root" --numeric-owner -xpf "$cache/base.tar"
else
    echo "03-fresh-debian: debootstrap --variant=minbase $suite from $mirror"
    debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
        { tail -n 30 "$work/debootstrap.log" >&2; fail "debootstrap failed"; }
    tar -C "$root" --numeric-owner -cpf "$cache/base.tar.part" . &&
        mv "$cache/base.tar.part" "$cache/base.tar" &&
        echo "$mirror $suite" >"$cache/base.source"
fi

# apt in the chroot reaches the same archives as the host's, by its DNS.
printf '%s\n' "$entries" | sed 's/^/deb /' >"$root/etc/apt/sources.list"
cp /etc/resolv.conf "$root/etc/resolv.conf"
git -c safe.directory="$checkout" clone --quiet "$checkout" "$root/formulalex"
git -C "$root/formulalex" checkout --quiet --detach "$(git -c safe.directory="$checkout" rev-parse HEAD)"
mount -t proc proc "$root/proc"
# Pseudo-terminals, as every booted machine has them (a test runs the tool
# on one): a devpts instance of the chroot's own.
mkdir -p "$root/dev/pts"
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts"
[ -e "$root/dev/ptmx" ] || ln -s pts/ptmx "$root/dev/ptmx"

# The README's first command, as the clone has it: the first line of its
# first code block that is not a comment.
command1=$(awk '
    /^```/ { if (inside) exit; inside = 1; next }
    inside && $0 !~ /^[ \t]*(#|$)/ { print; exit }' "$root/formulalex/README.md")
[ -n "$command1" ] || fail "README.md has no command in its first code block"

# As a new user would: a login's environment, nothing of this machine's.
in_chroot() {
    chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        sh -c "cd /formulalex && $1"
}
echo "03-fresh-debian: $command1"
in_chroot "$command1" || fail "the README's first command failed on a fresh $suite"
in_chroot "ctest --test-dir build --output-on-failure -j$(nproc)" ||
    fail "ctest --test-dir build failed on a fresh $suite"
# What skipped, and which packages would bring it.
sed -n 's/^SKIPPED: //p' "$root/formulalex/build/Testing/Temporary/LastTest.log" | sort | uniq -c
echo "03-fresh-debian: README command 1 and the CTest suite pass on a fresh $suite" \
     "($(($(date +%s) - started)) s)"
