#!/bin/sh
# SPDX-License-Identifier: MIT
# A regular file larger than the tool's bound is refused by its size,
# before a byte of it is read: a sparse file of 3 GB under an address-space
# limit far below that (reading it would need the memory).  A tool built
# with a sanitizer needs more address space than any limit leaves it: there
# LIMIT is "none", and the refusal is checked without one.
#   size_first.sh TOOL WORK LIMIT
set -u
tool=$1 work=$2 limit=$3
rm -rf "$work" && mkdir -p "$work" || exit 1
truncate -s 3G "$work/large.fml" || exit 1
out=$({ [ "$limit" = none ] || ulimit -v "$limit"; } && "$tool" --check "$work/large.fml" 2>&1)
status=$?
rm -f "$work/large.fml"
[ "$status" = 2 ] || { echo "status $status, expected 2: $out" >&2; exit 1; }
case $out in
*"large.fml: cannot scan: larger than 2147483647 bytes"*) ;;
*) echo "not refused by size: $out" >&2; exit 1 ;;
esac
