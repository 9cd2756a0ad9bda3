#!/bin/sh
# Installs what building and testing formulalex needs on Debian (run as
# root, or with sudo available).  Safe to run again.
set -e
SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
$SUDO apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    ca-certificates cmake make g++ flex libgtest-dev binutils
