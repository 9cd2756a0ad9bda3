#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs what building and testing formulalex needs on Debian (as root,
# or through sudo).  Safe to run again.
#
#   sh setup.sh            everything the whole test suite needs
#   sh setup.sh base       only what building the library and the tool needs
#
# deps/AREA.txt list Debian packages, one per line ('#' starts a comment);
# deps/AREA.sh run first, for set-up that must precede `apt-get update`
# (such as enabling a foreign architecture).
set -e
cd "$(dirname "$0")"
SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
areas="$*"
[ -n "$areas" ] || areas=$(ls deps/*.txt | sed 's|deps/||; s|\.txt$||')
packages=
for area in $areas; do
    [ -f "deps/$area.txt" ] || { echo "setup.sh: no such area: $area" >&2; exit 2; }
    [ -f "deps/$area.sh" ] && SUDO="$SUDO" sh "deps/$area.sh"
    packages="$packages $(sed 's/#.*//' "deps/$area.txt" | tr -s ' \t\n' ' ')"
done
$SUDO apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $packages
