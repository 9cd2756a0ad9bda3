#!/bin/sh
# SPDX-License-Identifier: MIT
# The body of a test whose outside program is missing.  For each PACKAGE
# LIST pair it prints
#     SKIPPED: needs the Debian package PACKAGE (LIST)
# and exits 77, which the test's SKIP_RETURN_CODE makes CTest report as
# skipped.  Where everything is meant to be installed (tests/run_all.sh sets
# FORMULALEX_REQUIRE_ALL=1) it exits 1 instead: there a skip is a failure.
#     skip_test.sh PACKAGE LIST [PACKAGE LIST...]
while [ $# -ge 2 ]; do
    echo "SKIPPED: needs the Debian package $1 ($2)"
    shift 2
done
if [ "${FORMULALEX_REQUIRE_ALL:-}" = 1 ]; then
    echo "FORMULALEX_REQUIRE_ALL=1: a missing package is a failure, not a skip" >&2
    exit 1
fi
exit 77
