#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the VS Code extension's packages, each with a formulalex-lsp:
#   [FORMULALEX_WEB_PACKAGE=DIR] sh editors/vscode/package.sh BUILD [WIN64_BUILD [WIN32_BUILD]]
# BUILD is the native build (Linux x86-64: BUILD/programs/lsp/formulalex-lsp
# and BUILD/editors/vscode/semantic-token-scopes.json); WIN64_BUILD and
# WIN32_BUILD, when given, are the MinGW-w64 builds whose formulalex-lsp.exe
# and formulalex.dll go into the win32-x64 package and the universal one.
# VS Code has no win32-ia32 packages any more (its last 32-bit build was
# 1.83), so the 32-bit server rides in the universal package, which every
# platform without a package of its own installs: 32-bit and ARM Windows
# start it, the others find no program there and look on PATH.  With
# FORMULALEX_WEB_PACKAGE, the web package folder of the wasm build, the
# universal package also holds the entry for VS Code for the Web, and the
# web package (formulalex-web-VERSION.vsix) holds that entry alone.  The npm
# packages (the language client, esbuild, vsce) come from the committed
# package-lock.json, installed into BUILD/editors/vscode/npm.  Writes
# BUILD/editors/vscode/formulalex-PLATFORM-VERSION.vsix (the universal one
# formulalex-VERSION.vsix) and prints each path.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
checkout=$(cd "$here/../.." && pwd)
[ $# -ge 1 ] || {
    echo "usage: sh editors/vscode/package.sh BUILD [WIN64_BUILD [WIN32_BUILD]]" >&2
    exit 2
}
build=$(cd "$1" && pwd)
work=$build/editors/vscode
scopes=$work/semantic-token-scopes.json
[ -f "$scopes" ] || {
    echo "package.sh: no $scopes: build BUILD first (cmake --build $1)" >&2
    exit 1
}
# Only this run's packages are left.
rm -rf "$work"/stage-* "$work"/server-* "$work"/*.vsix
version=$(sed -n 's/^  "version": "\(.*\)",$/\1/p' "$here/package.json")

# The npm packages, installed again only when the lock changed.
npm_dir=$work/npm
if ! cmp -s "$here/package-lock.json" "$npm_dir/package-lock.json" 2>/dev/null ||
    [ ! -d "$npm_dir/node_modules" ]; then
    rm -rf "$npm_dir"
    mkdir -p "$npm_dir"
    cp "$here/package.json" "$here/package-lock.json" "$npm_dir/"
    # No install scripts: vsce's optional keychain module would build
    # against headers from the network, and packaging never uses it.
    (cd "$npm_dir" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
fi

# package PLATFORM [SERVER_DIR]: stages and packs one platform's extension
# (PLATFORM "universal": the package without a target; "web": the browser
# entry alone).
package() {
    platform=$1
    program_dir=${2:-}
    stage=$work/stage-$platform
    set -- --modules "$npm_dir" --out "$stage" --scopes "$scopes"
    [ -z "$program_dir" ] || set -- "$@" --server "$program_dir"
    case $platform in
    universal) [ -z "${FORMULALEX_WEB_PACKAGE:-}" ] || set -- "$@" --web "$FORMULALEX_WEB_PACKAGE" ;;
    web) set -- "$@" --web "$FORMULALEX_WEB_PACKAGE" --browser-only ;;
    esac
    node "$here/build.mjs" "$@"
    if [ "$platform" = universal ]; then
        vsix=$work/formulalex-$version.vsix
        set --
    else
        vsix=$work/formulalex-$platform-$version.vsix
        set -- --target "$platform"
    fi
    (cd "$stage" && node "$npm_dir/node_modules/@vscode/vsce/vsce" package --no-dependencies \
        --allow-missing-repository "$@" --out "$vsix" >/dev/null)
    echo "$vsix"
}

# server_folder DIR STRIP PROGRAM LIBRARY...: DIR/bin/ with the program and
# the libraries it loads, stripped by STRIP ("" to leave them), and
# DIR/share/formulalex/ with the keyword lists, where the program looks for
# them (../share/formulalex from its own folder).
server_folder() {
    dir=$1
    strip=$2
    shift 2
    rm -rf "$dir"
    mkdir -p "$dir/bin" "$dir/share/formulalex"
    cp "$checkout/share/keywords1.txt" "$checkout/share/keywords2.txt" "$dir/share/formulalex/"
    cp "$@" "$dir/bin/"
    [ -z "$strip" ] || for file in "$dir"/bin/*; do "$strip" "$file"; done
}

# Linux: the installed layout, stripped: bin/ and the library under the
# name the program loads (a package holds no links), in the folder its
# RPATH ($ORIGIN/../LIBDIR) names.
install_dir=$work/install-linux-x64
rm -rf "$install_dir"
cmake --install "$build" --prefix "$install_dir" --strip >/dev/null
server=$work/server-linux-x64
server_folder "$server" "" "$install_dir/bin/formulalex-lsp"
soname=$(readelf -d "$install_dir/bin/formulalex-lsp" | sed -n 's/.*NEEDED.*\[\(libformulalex[^]]*\)\].*/\1/p')
lib=$(cd "$install_dir" && find . -name "$soname")
[ -n "$soname" ] && [ -n "$lib" ] || {
    echo "package.sh: formulalex-lsp loads no libformulalex installed in $install_dir" >&2
    exit 1
}
mkdir -p "$server/$(dirname "$lib")"
cp -L "$install_dir/$lib" "$server/$lib"
package linux-x64 "$server"

if [ $# -ge 2 ]; then
    server=$work/server-win32-x64
    server_folder "$server" x86_64-w64-mingw32-strip "$2/programs/lsp/formulalex-lsp.exe" "$2/formulalex.dll"
    package win32-x64 "$server"
fi
if [ $# -ge 3 ]; then
    server=$work/server-win32-ia32
    server_folder "$server" i686-w64-mingw32-strip "$3/programs/lsp/formulalex-lsp.exe" "$3/formulalex.dll"
    package universal "$server"
fi
[ -z "${FORMULALEX_WEB_PACKAGE:-}" ] || package web
