# SPDX-License-Identifier: MIT
"""check() gives the problems and notes of the tool's --check, worded and
placed alike: on every example and on the generated corpus, in every start
condition, for bytes and for str."""
import json

import pytest

import formulalex
from conftest import CONDITIONS, START_OPTIONS, encoding_of, example_files, run_tool


def tool_problems(paths, *options):
    found = {str(path): [] for path in paths}
    for line in run_tool(paths, "--check", "--format", "json", *options).splitlines():
        record = json.loads(line)
        found[record["file"]].append(
            (record["line"], record["char_column"], record["message"], record["severity"] == "note")
        )
    return [found[str(path)] for path in paths]


@pytest.mark.parametrize("path", example_files(), ids=lambda p: p.name)
def test_examples(path):
    data = path.read_bytes()
    encoding = encoding_of(data)
    (expected,) = tool_problems([path], "--encoding", encoding)
    assert formulalex.check(data, encoding=encoding) == expected
    assert formulalex.check(data.decode(encoding), encoding=encoding) == expected


def test_the_mistakes_example_has_its_three_problems():
    (path,) = [p for p in example_files() if p.name == "mistakes.fml"]
    problems = formulalex.check(path.read_bytes())
    assert [(p.line, p.column, p.message, p.note) for p in problems] == [
        (3, 34, "unterminated string: the line feed ends it", False),
        (4, 4, 'invalid token "5DAYS"', False),
        (4, 16, 'invalid token "@"', False),
    ]
    assert all(isinstance(p, formulalex.Problem) for p in problems)


@pytest.mark.parametrize("condition", CONDITIONS, ids=lambda c: c.name)
@pytest.mark.parametrize("encoding", ["utf-8", "gbk"])
def test_corpus(corpus_dir, condition, encoding):
    paths = [path for path, _, _ in corpus_dir]
    expected = tool_problems(paths, "--encoding", encoding, *START_OPTIONS[condition])
    assert sum(len(problems) for problems in expected) > 100
    for (path, data, _), problems in zip(corpus_dir, expected):
        assert formulalex.check(data, encoding=encoding, condition=condition) == problems, path.name
        try:
            text = data.decode(encoding)
        except UnicodeDecodeError:
            continue
        assert formulalex.check(text, encoding=encoding, condition=condition) == problems, path.name


def test_a_brace_inside_a_gbk_character_gets_the_note(tmp_path):
    data = "A:={說明:題}".encode("gbk")
    path = tmp_path / "brace.fml"
    path.write_bytes(data)
    (expected,) = tool_problems([path], "--encoding", "gbk")
    problems = formulalex.check(data, encoding="gbk")
    assert problems == expected
    assert [p.note for p in problems] == [True, False]
    assert problems[0].message.startswith("`}` ends the comment here")


def test_lines_end_at_cr_lf_and_cr_lf():
    problems = formulalex.check("A:=1;\rB:=2@;\r\n@\n  @")
    assert [(p.line, p.column) for p in problems] == [(2, 5), (3, 1), (4, 3)]


def test_a_clean_text_has_no_problems():
    assert formulalex.check("MA5:=MA(CLOSE,5); {ok} 'x'") == []
