#!/bin/sh
# Installs what building and testing formulalex needs on Debian (as root,
# or through sudo).  Safe to run again.
#
# deps/*.txt list Debian packages, one per line ('#' starts a comment);
# deps/*.sh run first, for set-up that must precede `apt-get update`
# (such as enabling a foreign architecture).
set -e
cd "$(dirname "$0")"
SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
for hook in deps/*.sh; do
    [ -f "$hook" ] && SUDO="$SUDO" sh "$hook"
done
packages=$(cat deps/*.txt | sed 's/#.*//' | tr -s ' \t\n' ' ')
$SUDO apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $packages
