#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the Python package as a user does, offline, with Debian's Python,
# and runs its tests in a fresh virtual environment:
#   1. python3 -m build --no-isolation: the sdist, and the wheel built from it;
#   2. the wheel installed (pip --no-index --no-deps) into a fresh venv that
#      sees Debian's pytest, Pygments and Sphinx (--system-site-packages);
#   3. pytest there, against the native tool (FORMULALEX_TOOL) and the C
#      API's answers for the cross-face cases (FORMULALEX_FACE_REFERENCE);
#   4. pip install --no-build-isolation of the source folder, into a second
#      venv, and the lexer through pygmentize there;
#   5. no build product left in the source tree.
#     sh bindings/python/run_tests.sh WORK TOOL [REFERENCE] [PYTEST-ARGUMENTS]
# WORK is a folder of the build tree (emptied first); TOOL the built
# formulalex program; REFERENCE the built face_reference (by default the one
# of TOOL's build tree, tests/faces/face_reference).  Extra arguments, the
# first beginning with -, go to pytest.
set -eu
[ $# -ge 2 ] ||
    { echo "usage: run_tests.sh WORK TOOL [REFERENCE] [PYTEST-ARGUMENTS]" >&2; exit 2; }
work=$1
tool=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
shift 2
reference=$(dirname "$tool")/../../tests/faces/face_reference
case "${1-}" in
"" | -*) ;;
*)
    reference=$1
    shift
    ;;
esac
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
python=/usr/bin/python3

fail() {
    echo "python: $*" >&2
    exit 1
}
[ -x "$tool" ] || fail "no tool at $tool"
[ -x "$reference" ] || fail "no face_reference at $reference (build the target face_reference)"
reference=$(cd "$(dirname "$reference")" && pwd)/$(basename "$reference")
for module in build pip pytest pygments sphinx setuptools wheel venv; do
    "$python" -c "import $module" 2>/dev/null ||
        fail "Debian's $python has no $module (setup.sh installs deps/python.txt)"
done

# What git says of the package's folder before the build (edits not yet
# committed), so that only what the build adds counts at the end.
tree_state() {
    git -C "$root" status --porcelain --ignored -- bindings/python 2>/dev/null || true
}
before=$(tree_state)

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
# Offline: no index, and nothing from the user's own pip set-up.
export PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1 PIP_CONFIG_FILE=/dev/null
export PYTHONDONTWRITEBYTECODE=1 FORMULALEX_PYTHON_BUILD="$work/setuptools"

echo "python: building the sdist and the wheel"
"$python" -m build --no-isolation --outdir "$work/dist" "$here" >"$work/build.log" 2>&1 ||
    { tail -n 40 "$work/build.log" >&2; fail "python3 -m build failed ($work/build.log)"; }
wheel=$(ls "$work"/dist/formulalex-*.whl)
ls "$work"/dist/formulalex-*.tar.gz >/dev/null

echo "python: installing $(basename "$wheel") into a fresh venv"
"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/pip" install --quiet --no-index --no-deps "$wheel"

echo "python: pytest"
cd "$work"
FORMULALEX_TOOL="$tool" FORMULALEX_FACE_REFERENCE="$reference" \
    FORMULALEX_FACE_CASES="$root/tests/faces/cases.json" FORMULALEX_EXAMPLES="$root/examples" \
    "$work/venv/bin/python" -m pytest -p no:cacheprovider --basetemp="$work/pytest" \
    --rootdir="$here/tests" "$here/tests" "$@"

echo "python: pip install --no-build-isolation of the source folder"
"$python" -m venv --system-site-packages "$work/venv-pip"
FORMULALEX_PYTHON_BUILD="$work/setuptools-pip" "$work/venv-pip/bin/pip" install --quiet \
    --no-build-isolation --no-deps "$here" >"$work/pip.log" 2>&1 ||
    { tail -n 40 "$work/pip.log" >&2; fail "pip install failed ($work/pip.log)"; }
"$work/venv-pip/bin/python" -c 'import formulalex, sys; sys.exit(formulalex.check("@") == [])'
"$work/venv-pip/bin/python" -m pygments -l fml -f html "$root/examples/ma_cross.fml" | grep -q 'class="nb"' ||
    fail "pygmentize of the pip-installed package gave no builtin names"

if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
    left=$(tree_state | grep -vxF -e "$before" || true)
    [ -z "$left" ] || fail "the build left files in the source tree: $left"
fi
echo "python: wheel, tests and pip install passed"
