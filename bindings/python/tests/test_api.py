# SPDX-License-Identifier: MIT
"""The package's face: the version, the token codes from the library's
table, the Scanner's reuse and iteration, the batches, and the typing stub
that the wheel ships."""
import ast
import pickle
import importlib.metadata
import importlib.resources
import pathlib
import re
import tracemalloc

import pytest

import formulalex
from conftest import run_tool, tool_records

# A text with a token of every code but TOKEN_END.
ALL_KINDS = b"{c} 'a\n 'b' MA X COLORRED COLOR00FF00 LINETHICK2 STICK 1 := DRAWTEXT // x\n@ 5A\t"


def test_the_version_is_the_librarys_and_the_tools():
    assert formulalex.__version__ == importlib.metadata.version("formulalex")
    assert run_tool([], "--version").strip() == f"formulalex {formulalex.__version__}"


@pytest.mark.installed
def test_the_package_under_test_is_the_installed_one():
    path = pathlib.Path(formulalex.__file__).resolve()
    assert "site-packages" in path.parts, path


def test_token_codes_follow_the_tools_names(tmp_path):
    # Every code that the tool names in its JSON has the same name here.
    path = tmp_path / "all.fml"
    path.write_bytes(ALL_KINDS)
    (records,) = tool_records([path], "--encoding", "utf-8")
    named = {(r["code"], r["name"]) for r in records}
    assert len(named) == len(formulalex.TokenCode) - 1  # all but TOKEN_END
    for code, name in named:
        assert (
            formulalex.TokenCode(code).token_name
            == name
            == f"TOKEN_{formulalex.TokenCode(code).name}"
        )


def test_token_codes_carry_their_rows():
    codes = list(formulalex.TokenCode)
    assert [int(code) for code in codes] == list(range(len(codes)))
    assert formulalex.TokenCode.NAME.style == "SCE_FORMULA_NAME"
    assert formulalex.TokenCode.KEYWORD1.class_name == "keyword1"
    assert formulalex.TokenCode.INVALID.tags == "error"
    assert formulalex.TokenCode.KEYWORD1.semantic_type == "function"
    assert formulalex.TokenCode.KEYWORD1.semantic_modifiers == "defaultLibrary"
    assert formulalex.TokenCode.SPACE.semantic_type == ""
    assert formulalex.TokenCode.INVALID.pygments_type == "Generic.Error"
    assert all(code.description for code in codes)
    colour = re.compile(r"#[0-9a-f]{6}")
    for code in codes:
        assert code.css_class == f"fl-{code.class_name}"
        assert colour.fullmatch(code.light) and colour.fullmatch(code.dark), code
        for background in (code.light_background, code.dark_background):
            assert background == "" or colour.fullmatch(background), code
        assert code.font in ("", "bold", "italic", "bold italic"), code
        assert re.fullmatch(r"(\d+(;\d+)*)?", code.ansi), code


def test_the_style_columns_are_the_tools_colours(tmp_path):
    # The tool colours its token list from the same table: each token's line
    # is wrapped in the SGR parameters of its code's ansi column.
    path = tmp_path / "all.fml"
    path.write_bytes(ALL_KINDS)
    listing = run_tool([path], "--color", "always")
    seen = set()
    for line in listing.splitlines():
        found = re.fullmatch(r"\d+\t\d+\t(?:\x1b\[([0-9;]*)m)?(TOKEN_\w+)\t.*", line)
        assert found, line
        code = formulalex.TokenCode[found.group(2)[len("TOKEN_") :]]
        assert (found.group(1) or "") == code.ansi, line
        seen.add(code)
    assert len(seen) == len(formulalex.TokenCode) - 1  # all but TOKEN_END
    assert formulalex.Token.KEYWORD2 is formulalex.TokenCode.KEYWORD2
    assert [c.name for c in formulalex.Condition] == ["INITIAL", "IN_STRING", "IN_COMMENT"]


def test_a_token_reads_as_a_named_tuple():
    token = next(formulalex.tokenize("MA"))
    assert isinstance(token, formulalex.Token)
    fields = (formulalex.TokenCode.KEYWORD1, "TOKEN_KEYWORD1", 0, 2, "MA")
    assert token == fields and tuple(token) == fields and token != fields[:4]
    code, name, start, end, text = token
    assert (token[0], token[-1], token[1:3], len(token)) == (code, text, (name, start), 5)
    assert token._fields == ("code", "name", "start", "end", "text")
    assert token._asdict() == dict(zip(token._fields, fields))
    assert token._replace(text="ma") == fields[:4] + ("ma",)
    assert formulalex.Token(*fields) == token and hash(formulalex.Token(*fields)) == hash(fields)
    assert pickle.loads(pickle.dumps(token)) == token
    assert (
        repr(token)
        == "Token(code=<TokenCode.KEYWORD1: 2>, name='TOKEN_KEYWORD1', start=0, end=2, text='MA')"
    )
    match token:
        case formulalex.Token(formulalex.TokenCode.KEYWORD1, _, 0, end):
            assert end == 2
        case _:
            raise AssertionError("no match")
    assert isinstance(token.code, formulalex.TokenCode)


def test_a_token_keeps_its_text_after_the_scan():
    # A token cuts its text from the text scanned when the text is first
    # read: tokens kept past their scan, and past a new text of the scanner,
    # still give their own.
    data = "短期:=MA(C,5);".encode("gbk")
    scanner = formulalex.Scanner(encoding="gbk")
    kept = list(scanner.tokenize(data))
    later = list(scanner.tokenize("均线 X"))
    del data
    assert [t.text for t in kept] == ["短期", ":=", "MA", "(", "C", ",", "5", ")", ";"]
    assert [(t.start, t.end) for t in kept[:2]] == [(0, 4), (4, 6)]
    assert [t.text for t in later] == ["均线", " ", "X"]


def test_a_scanner_keeps_its_lists_and_starts_over():
    scanner = formulalex.Scanner(keywords1="foo", keywords2=["bar"])
    first = [t.name for t in scanner.tokenize("foo bar MA")]
    assert first == ["TOKEN_KEYWORD1", "TOKEN_SPACE", "TOKEN_KEYWORD2", "TOKEN_SPACE", "TOKEN_NAME"]
    assert next(scanner.tokenize("bar")).name == "TOKEN_KEYWORD2"
    # A new text in mid-scan starts over, from its first character.
    scanner.tokenize("A B C D")
    assert next(scanner).text == "A"
    assert [t.text for t in scanner.tokenize("x y", condition=formulalex.Condition.IN_STRING)] == [
        "x y"
    ]
    assert list(scanner) == []


def test_the_shipped_lists_are_the_default():
    shipped = importlib.resources.files("formulalex").joinpath("keywords1.txt").read_text()
    assert "CLOSE" in shipped.split()
    tokens = {t.text: t.name for t in formulalex.tokenize("CLOSE DRAWICON nothing")}
    assert tokens == {
        "CLOSE": "TOKEN_KEYWORD1",
        " ": "TOKEN_SPACE",
        "DRAWICON": "TOKEN_KEYWORD2",
        "nothing": "TOKEN_NAME",
    }


def test_tokens_come_a_batch_at_a_time():
    # The first token of a text of a million tokens: Python holds one
    # token, not a million (each would take over 100 bytes).
    text = "A;" * 500_000
    tracemalloc.start()
    try:
        scanner = formulalex.tokenize(text)
        first = next(scanner)
        _, peak = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    assert first.text == "A"
    assert peak < 1 << 20, peak
    assert sum(1 for _ in scanner) == 999_999


def test_the_stub_names_what_the_module_has():
    stub_path = pathlib.Path(formulalex.__file__).with_name("__init__.pyi")
    stub = ast.parse(stub_path.read_text())
    classes = {node.name: node for node in stub.body if isinstance(node, ast.ClassDef)}

    def names(cls):
        return {
            target.id if isinstance(node, ast.Assign) else node.target.id
            for node in classes[cls].body
            if isinstance(node, (ast.Assign, ast.AnnAssign))
            for target in (node.targets if isinstance(node, ast.Assign) else [node.target])
        }

    assert names("TokenCode") == {code.name for code in formulalex.TokenCode}
    assert names("Condition") == {c.name for c in formulalex.Condition}
    assert names("Token") == {"_fields", "__match_args__"} | {
        code.name for code in formulalex.TokenCode
    }

    def properties(cls):
        return {
            node.name
            for node in classes[cls].body
            if isinstance(node, ast.FunctionDef) and node.decorator_list
        }

    assert properties("Token") == set(formulalex.Token._fields)
    table_code = formulalex.TokenCode.__mro__[1]
    assert properties("TokenCode") == {
        name for name, value in vars(table_code).items() if isinstance(value, property)
    }
    assert properties("TokenCode") >= {
        "pygments_type",
        "semantic_type",
        "light",
        "dark",
        "css_class",
    }
    assert [
        node.target.id for node in classes["Problem"].body if isinstance(node, ast.AnnAssign)
    ] == list(formulalex.Problem._fields)
    assert properties("Problem") == {"note"} and properties("Problems") == {"encoding"}
    exported = next(
        node
        for node in stub.body
        if isinstance(node, ast.Assign) and node.targets[0].id == "__all__"
    )
    assert ast.literal_eval(exported.value) == formulalex.__all__
    for name in formulalex.__all__:
        assert hasattr(formulalex, name)
    methods = {node.name for node in classes["Scanner"].body if isinstance(node, ast.FunctionDef)}
    for method in methods:
        assert hasattr(formulalex.Scanner, method), method
    assert pathlib.Path(formulalex.__file__).with_name("py.typed").is_file()


def test_pygments_entry_point_is_registered():
    points = importlib.metadata.entry_points(group="pygments.lexers")
    (point,) = [p for p in points if p.name == "formula"]
    assert point.value == "formulalex.pygments:FormulaLexer"
