# SPDX-License-Identifier: MIT
"""Each module object of the extension keeps its own types, token codes and
caches: importing the package in a subinterpreter, or loading a second copy
of the extension, leaves the tokens of this interpreter as they were (their
codes TokenCode members, pickling and deep copies working).  Each case runs
in a Python of its own, so that a fault cannot spoil the other tests."""
import importlib
import json
import os
import subprocess
import sys
import textwrap

import pytest

# What the tokens of the interpreter that runs it look like, as JSON: the
# same whatever was imported elsewhere.
OBSERVE = textwrap.dedent(
    """
    import copy, json, pickle
    import formulalex

    def attempt(work):
        try:
            return work()
        except Exception as error:
            return repr(error)

    def observe():
        tokens = list(formulalex.tokenize("MA 短期 'x'"))
        token = tokens[0]
        return {
            "codes": [type(t.code) is formulalex.TokenCode for t in tokens],
            "texts": [t.text for t in tokens],
            "Token.KEYWORD1": formulalex.Token.KEYWORD1 is formulalex.TokenCode.KEYWORD1,
            "pickle": attempt(lambda: pickle.loads(pickle.dumps(token)) == token),
            "pickled code": attempt(lambda: type(pickle.loads(pickle.dumps(token)).code).__name__),
            "deepcopy": attempt(lambda: copy.deepcopy(token) == token),
            "pygments": attempt(lambda: [str(t) for _, t, _ in
                                         formulalex.pygments.FormulaLexer().get_tokens_unprocessed("MA")]),
            "check": [p.kind for p in formulalex.check("@ 'a")],
        }
    import formulalex.pygments
    """
)

EXPECTED = {
    "codes": [True] * 7,
    "texts": ["MA", " ", "短期", " ", "'", "x", "'"],
    "Token.KEYWORD1": True,
    "pickle": True,
    "pickled code": "TokenCode",
    "deepcopy": True,
    "pygments": ["Token.Name.Builtin"],
    "check": ["invalid-token", "open-string"],
}

# Run in a subinterpreter: the package works there too, with its own codes.
IN_SUBINTERPRETER = OBSERVE + f"assert observe() == {EXPECTED!r}, observe()\n"


def run(script):
    """The observations that `script` prints, one JSON line each."""
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, check=False)
    assert done.returncode == 0, done.stderr.decode(errors="replace")
    return [json.loads(line) for line in done.stdout.decode().splitlines()]


def need_subinterpreters():
    """The module that makes subinterpreters; CPython 3.8 to 3.12 have it."""
    try:
        importlib.import_module("_xxsubinterpreters")
    except ImportError:
        if os.environ.get("FORMULALEX_REQUIRE_ALL") == "1":
            raise
        pytest.skip(f"Python {sys.version.split()[0]} has no _xxsubinterpreters")


def test_a_subinterpreter_leaves_this_interpreters_tokens_alone():
    need_subinterpreters()
    script = OBSERVE + textwrap.dedent(
        f"""
        import _xxsubinterpreters as subinterpreters
        print(json.dumps(observe()))
        # A subinterpreter that shares the GIL, as every Python that has this
        # module can make, imports the package while this one's is loaded.
        first = subinterpreters.create(isolated=False)
        subinterpreters.run_string(first, {IN_SUBINTERPRETER!r})
        print(json.dumps(observe()))
        # Once it is gone its module is freed; another one imports afresh.
        subinterpreters.destroy(first)
        print(json.dumps(observe()))
        second = subinterpreters.create(isolated=False)
        subinterpreters.run_string(second, {IN_SUBINTERPRETER!r})
        subinterpreters.destroy(second)
        print(json.dumps(observe()))
        """
    )
    observed = run(script)
    assert observed == [EXPECTED] * 4


def test_a_second_copy_of_the_extension_binds_only_its_own_codes():
    # Loading the extension's file again (as the build does to write the
    # typing stub) makes a module of its own: binding plain ints as its
    # token codes changes nothing of the package's tokens.
    script = OBSERVE + textwrap.dedent(
        """
        import os
        import sys
        print(json.dumps(observe()))
        # The same file, imported under another name from its folder.
        sys.path.insert(0, os.path.dirname(formulalex._formulalex.__file__))
        import _formulalex as other
        assert other is not formulalex._formulalex
        other._bind(tuple(range(len(other.TOKEN_TABLE))))
        print(json.dumps(observe()))
        # Its own tokens carry the ints it was given.
        utf8 = dict(other.ENCODINGS)["utf-8"]
        scanned = next(other.Scanner(b"MA", b"", utf8)._set_text("MA", None))
        assert type(scanned.code) is int and scanned.code == formulalex.TokenCode.KEYWORD1, scanned
        del other, scanned
        print(json.dumps(observe()))
        """
    )
    observed = run(script)
    assert observed == [EXPECTED] * 3
