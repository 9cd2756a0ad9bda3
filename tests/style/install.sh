#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the style stage's JavaScript tools (Prettier, ESLint, its
# recommended rules and globals) from this folder's committed
# package-lock.json into DIR, a folder of the build tree (npm ci of a copy
# of the manifest there; nothing is written here), with ESLint's
# configuration beside them, where its imports resolve.  Installs again
# only when the lock changed.  Needs Node and npm (deps/style.sh).
#     sh tests/style/install.sh DIR
# Then DIR/node_modules/.bin/prettier and DIR/node_modules/.bin/eslint
# --config DIR/eslint.config.mjs, from the checkout's root.
set -eu
[ $# -eq 1 ] || { echo "usage: install.sh DIR" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
fail() {
    echo "style install: $*" >&2
    exit 1
}
command -v npm >/dev/null 2>&1 || fail "no npm (setup.sh installs deps/style.txt, with Node and npm from deps/style.sh)"
mkdir -p "$dir"
if ! cmp -s "$here/package-lock.json" "$dir/package-lock.json" 2>/dev/null ||
    [ ! -x "$dir/node_modules/.bin/eslint" ] || [ ! -x "$dir/node_modules/.bin/prettier" ]; then
    rm -rf "$dir/node_modules"
    cp "$here/package.json" "$here/package-lock.json" "$dir/"
    # No package of the lock has an install step to run.
    (cd "$dir" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error) ||
        fail "npm ci of tests/style/package-lock.json into $dir failed"
fi
cp "$here/eslint.config.mjs" "$dir/"
