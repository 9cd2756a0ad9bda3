# SPDX-License-Identifier: MIT
"""check() gives the problems and notes of the tool's --check, found by the
same library: placed, kinded and worded alike, with the same encoding read,
on every example and on the generated corpus, in every start condition, for
bytes and for str; and the Problem and Problems types themselves."""
import json
import pickle

import pytest

import formulalex
from conftest import (
    START_IDS,
    START_OPTIONS,
    STARTS,
    as_str_problem,
    character_owners,
    check_condition,
    encoding_of,
    example_files,
    problem_of_record,
    run_tool,
)


def tool_problems(paths, *options):
    """The tool's --check --format json for each file: its problems as
    check() of bytes gives them, and the encoding read (None when the file
    has no problem, so no record says it)."""
    found = {str(path): ([], []) for path in paths}
    for line in run_tool(paths, "--check", "--format", "json", *options).splitlines():
        record = json.loads(line)
        problems, encodings = found[record["file"]]
        problems.append(problem_of_record(record))
        encodings.append(record["encoding"].lower())
    results = []
    for path in paths:
        problems, encodings = found[str(path)]
        assert len(set(encodings)) <= 1, path
        results.append((problems, encodings[0] if encodings else None))
    return results


def assert_same(problems, expected, encoding, what):
    assert problems == expected, what
    assert all(isinstance(p, formulalex.Problem) for p in problems)
    if encoding is not None:
        assert problems.encoding == encoding, what


@pytest.mark.parametrize("path", example_files(), ids=lambda p: p.name)
def test_examples(path):
    data = path.read_bytes()
    # Bytes, guessed as the tool guesses a file.
    ((guessed, read),) = tool_problems([path])
    assert_same(formulalex.check(data), guessed, read, path.name)
    # The text in its encoding, as bytes and as a str.
    encoding = encoding_of(data)
    ((expected, read),) = tool_problems([path], "--encoding", encoding)
    assert_same(formulalex.check(data, encoding=encoding), expected, read, path.name)
    owners = character_owners(data, encoding)
    as_str = [as_str_problem(p, owners) for p in expected]
    assert_same(formulalex.check(data.decode(encoding), encoding=encoding), as_str, read, path.name)


def test_the_mistakes_example_has_its_three_problems():
    (path,) = [p for p in example_files() if p.name == "mistakes.fml"]
    problems = formulalex.check(path.read_bytes())
    assert [(p.line, p.column, p.kind, p.message, p.note) for p in problems] == [
        (3, 34, "string-line-end", "unterminated string: the line feed ends it", False),
        (4, 4, "invalid-token", 'invalid token "5DAYS"', False),
        (4, 16, "invalid-token", 'invalid token "@"', False),
    ]
    assert problems.encoding == "utf-8"


@pytest.mark.parametrize("start", STARTS, ids=START_IDS)
@pytest.mark.parametrize("encoding", [None, "utf-8", "gbk"], ids=["guess", "utf-8", "gbk"])
def test_corpus(corpus_dir, start, encoding):
    paths = [path for path, _, _ in corpus_dir]
    options = ["--encoding", encoding] if encoding else []
    expected = tool_problems(paths, *options, *START_OPTIONS[start])
    assert sum(len(problems) for problems, _ in expected) > 100
    assert any(p.kind == "nul-byte" for problems, _ in expected for p in problems)
    condition = check_condition(start)
    for (path, data, _), (problems, read) in zip(corpus_dir, expected):
        found = formulalex.check(data, encoding=encoding, condition=condition)
        assert_same(found, problems, read, path.name)
        if encoding is None:
            continue
        try:
            text = data.decode(encoding)
        except UnicodeDecodeError:
            continue
        owners = character_owners(data, encoding)
        as_str = [as_str_problem(p, owners) for p in problems]
        found = formulalex.check(text, encoding=encoding, condition=condition)
        assert_same(found, as_str, read, path.name)


def test_a_brace_inside_a_gbk_character_gets_the_note(tmp_path):
    data = "A:={說明:題}".encode("gbk")
    path = tmp_path / "brace.fml"
    path.write_bytes(data)
    ((expected, _),) = tool_problems([path], "--encoding", "gbk")
    problems = formulalex.check(data, encoding="gbk")
    assert problems == expected
    assert [(p.kind, p.note) for p in problems] == [
        ("brace-in-character", True),
        ("invalid-token", False),
    ]
    assert problems[0].message.startswith("`}` ends the comment here")
    # In bytes the note marks the brace, byte 10; in the str, the whole of
    # 題 (bytes 9 and 10), its eighth character.
    assert (problems[0].start, problems[0].end) == (10, 11)
    (note, _) = formulalex.check(data.decode("gbk"), encoding="gbk")
    assert (note.start, note.end) == (7, 8)


# Texts whose problems lie inside characters, or at no text at all: each
# problem of a str stands for the characters that hold its bytes.
SPAN_CASES = [
    # (str, its problems as (kind, start, end, column, byte_column))
    ("é中;", [("invalid-token", 1, 2, 2, 5)]),  # the last byte of 中 is the invalid token
    ("短期:=1@", [("invalid-token", 5, 6, 6, 10)]),
    ("A:='短期", [("open-string", 3, 3, 4, 4)]),  # a place, not a text
    ("{😀", [("open-comment", 0, 0, 1, 1)]),
    ("'a\0b'", [("nul-byte", 2, 3, 3, 3)]),
    ("", []),
]


@pytest.mark.parametrize("text,expected", SPAN_CASES, ids=[case[0] for case in SPAN_CASES])
def test_a_problem_of_a_str_stands_for_the_characters_of_its_bytes(text, expected):
    problems = formulalex.check(text)
    assert [(p.kind, p.start, p.end, p.column, p.byte_column) for p in problems] == expected
    # The same problems of the bytes, in bytes.
    data = text.encode("utf-8")
    owners = character_owners(data, "utf-8")
    assert [as_str_problem(p, owners) for p in formulalex.check(data)] == problems


def test_nul_bytes_are_problems_and_checking_goes_on():
    problems = formulalex.check(b"A\0\0@\n'x\0")
    assert [(p.kind, p.start, p.end, p.line, p.column, p.message) for p in problems] == [
        ("nul-byte", 1, 2, 1, 2, "NUL byte"),
        ("nul-byte", 2, 3, 1, 3, "NUL byte"),
        ("invalid-token", 3, 4, 1, 4, 'invalid token "@"'),
        ("nul-byte", 7, 8, 2, 3, "NUL byte"),
        ("open-string", 5, 5, 2, 1, "unterminated string: runs to the end of the text"),
    ]


def test_a_byte_order_mark_is_no_column():
    # The mark is no part of the formula: the first line's columns count
    # from after it, the offsets count it.
    (problem,) = formulalex.check("\ufeff@")
    assert (problem.start, problem.end, problem.column, problem.byte_column) == (1, 2, 1, 1)
    (problem,) = formulalex.check(b"\xef\xbb\xbf@")
    assert (problem.start, problem.end, problem.column, problem.byte_column) == (3, 4, 1, 1)


def test_encoding_guess_none_and_given():
    gbk = "短期:=1;".encode("gbk") + b"\xff@"
    for encoding in (None, "guess", "GUESS"):
        problems = formulalex.check(gbk, encoding=encoding)
        assert problems.encoding == "gbk"
        assert problems[0].kind == "not-utf8" and problems[0].note
        assert problems[0].message == "not UTF-8 (the byte \\xB6): the text is read as GBK"
    given = formulalex.check(gbk, encoding="gbk")
    assert given.encoding == "gbk" and given == problems[1:]
    assert formulalex.check(gbk, encoding="utf-8").encoding == "utf-8"
    # A str is text already: None reads it as UTF-8, and there is nothing to guess.
    assert formulalex.check("短期@").encoding == "utf-8"
    assert formulalex.check("短期@", encoding="gbk").encoding == "gbk"
    with pytest.raises(ValueError, match="a str has no encoding to guess"):
        formulalex.check("短期@", encoding="guess")


def test_lines_end_at_cr_lf_and_cr_lf():
    problems = formulalex.check("A:=1;\rB:=2@;\r\n@\n  @")
    assert [(p.line, p.column) for p in problems] == [(2, 5), (3, 1), (4, 3)]


def test_a_clean_text_has_no_problems():
    problems = formulalex.check("MA5:=MA(CLOSE,5); {ok} 'x'")
    assert problems == [] and problems.encoding == "utf-8"


def test_a_problem_reads_as_a_named_tuple():
    (problem,) = formulalex.check("A:=5DAYS;")
    fields = (3, 8, 1, 4, 4, "invalid-token", "error", 'invalid token "5DAYS"')
    assert problem == fields
    assert problem._fields == (
        "start",
        "end",
        "line",
        "column",
        "byte_column",
        "kind",
        "severity",
        "message",
    )
    assert problem.note is False and problem._replace(severity="note").note is True
    with pytest.raises(ValueError):
        line, column, message, note = problem  # the old four fields are gone
    problems = formulalex.check(b"\xff")
    assert pickle.loads(pickle.dumps(problems)) == problems
    assert pickle.loads(pickle.dumps(problems)).encoding == "gbk"


def test_the_kinds_and_severities_are_the_librarys():
    # The kinds in the library's order, each problem with its kind's severity.
    assert list(formulalex.PROBLEM_KINDS) == [
        "invalid-token",
        "nul-byte",
        "string-line-end",
        "open-string",
        "open-comment",
        "brace-in-character",
        "not-utf8",
        "full-width",
        "utf16-text",
    ]
    assert {severity for severity in formulalex.PROBLEM_KINDS.values()} == {"error", "note"}
    for problem in formulalex.check(b"\xff{\xd7}'\0\n{"):
        assert formulalex.PROBLEM_KINDS[problem.kind] == problem.severity
    with pytest.raises(TypeError):
        formulalex.PROBLEM_KINDS["nul-byte"] = "note"
