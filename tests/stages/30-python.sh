#!/bin/sh
# SPDX-License-Identifier: MIT
# The Python package (bindings/python), built and tested as a user meets
# it, offline, with Debian's /usr/bin/python3: the sdist and the wheel from
# `python3 -m build --no-isolation`, the wheel installed into a fresh
# virtual environment and its pytest suite run there against the native
# tool of build/ and the C API's answers for the cross-face cases
# (face_reference), then `pip install --no-build-isolation` of the source
# folder; no build product may be left in the source tree.  Then the
# commands of docs/python.md as they are written there (its blocks marked
# `<!-- run: python -->`: the wheel, the virtual environment build/formulas,
# the lexer through its python -m pygments).  In build/python/ and
# build/formulas/; needs the native build and deps/python.txt.
set -e
cd "$(dirname "$0")/../.."
tool=build/programs/cli/formulalex
reference=build/tests/faces/face_reference
for program in "$tool" "$reference"; do
    [ -x "$program" ] ||
        { echo "30-python: no $program: build the native tree in build/ first" >&2; exit 1; }
done
sh bindings/python/run_tests.sh build/python "$tool" "$reference"
PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1 sh tests/docs/run_blocks.sh python . build/doc-blocks-python docs/python.md
