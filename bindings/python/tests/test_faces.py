# SPDX-License-Identifier: MIT
"""The cross-face cases (tests/faces/cases.json): check() gives, for every
case, exactly the problems of the C API's formulalex_check as the program
face_reference prints them: the same places (start and end, line, column
in characters, byte column), kinds, severities, messages and encoding read.
Bytes hold every case; a str holds the cases whose bytes are a text of the
encoding they are read in, and its problems stand for characters."""
import json
import subprocess

import pytest

import formulalex
from conftest import FACE_CASES, FACE_REFERENCE, as_str_problem, character_owners, problem_of_record

CASES = json.loads(FACE_CASES.read_text(encoding="utf-8"))


@pytest.fixture(scope="module")
def reference():
    """face_reference's records, a list per case name."""
    done = subprocess.run([FACE_REFERENCE, str(FACE_CASES)], capture_output=True, check=False)
    assert done.returncode == 0, done.stderr.decode(errors="replace")
    records = {case["name"]: [] for case in CASES}
    for line in done.stdout.decode("utf-8").splitlines():
        record = json.loads(line)
        records[record["case"]].append(record)
    return records


def expected_of(case, records):
    """The case's problems as check() of its bytes must give them, and the
    encoding read: the records say it, or, for a case without a problem,
    the encoding the case names (none for a guess)."""
    problems = [problem_of_record(record) for record in records]
    encodings = {record["encoding"].lower() for record in records}
    assert len(encodings) <= 1, case["name"]
    if encodings:
        return problems, encodings.pop()
    return problems, None if case["encoding"] == "guess" else case["encoding"]


def test_the_cases_meet_every_kind_of_problem(reference):
    kinds = {record["kind"] for records in reference.values() for record in records}
    assert kinds == set(formulalex.PROBLEM_KINDS)


@pytest.mark.parametrize("case", CASES, ids=[case["name"] for case in CASES])
def test_case_as_bytes(case, reference):
    data = bytes.fromhex(case["bytes"])
    condition = formulalex.Condition(case["condition"])
    expected, encoding = expected_of(case, reference[case["name"]])
    problems = formulalex.check(data, encoding=case["encoding"], condition=condition)
    assert problems == expected
    if encoding is not None:
        assert problems.encoding == encoding
    if case["encoding"] == "guess":  # None guesses for bytes, as "guess" does
        again = formulalex.check(data, condition=condition)
        assert again == problems and again.encoding == problems.encoding


def str_of(case, encoding):
    """The str whose bytes in `encoding` are the case's, or the reason why
    there is none."""
    data = bytes.fromhex(case["bytes"])
    try:
        text = data.decode(encoding)
    except UnicodeDecodeError:
        return None, f"its bytes are no {encoding} text, so no str holds them"
    if encoding == "gbk" and formulalex._formulalex._encode(text, formulalex._CODES["gbk"]) != data:
        return None, "Python's GBK and the library's differ on a character of it"
    return text, None


@pytest.mark.parametrize("case", CASES, ids=[case["name"] for case in CASES])
def test_case_as_str(case, reference):
    expected, encoding = expected_of(case, reference[case["name"]])
    # A str is read in the encoding it is scanned in: a case read as UTF-8
    # (given or guessed) as UTF-8, one given as GBK as GBK.  A guess of GBK
    # says so in a note that no str can have.
    if case["encoding"] == "gbk":
        encoding = "gbk"
    elif case["encoding"] == "utf-8" or encoding in (None, "utf-8"):
        encoding = "utf-8"
    else:
        # Guessed as GBK: the note on the guess belongs to bytes, and a str
        # has none (nor the bytes of a UTF-16 text, its one problem); that
        # the case says so is what there is to check.
        assert expected and expected[0].kind in ("not-utf8", "utf16-text"), case["name"]
        return
    text, reason = str_of(case, encoding)
    if text is None:
        # No str holds these bytes: the bytes' own problems say why.
        assert any(p.kind == "invalid-token" for p in expected), (case["name"], reason)
        return
    data = bytes.fromhex(case["bytes"])
    owners = character_owners(data, encoding)
    condition = formulalex.Condition(case["condition"])
    given = None if encoding == "utf-8" and case["encoding"] == "guess" else encoding
    problems = formulalex.check(text, encoding=given, condition=condition)
    assert problems == [as_str_problem(p, owners) for p in expected]
    assert problems.encoding == encoding
