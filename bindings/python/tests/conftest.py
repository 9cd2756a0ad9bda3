# SPDX-License-Identifier: MIT
"""What the tests share: the native tool that the package must agree with
(FORMULALEX_TOOL), the C API's answers for the cross-face cases
(FORMULALEX_FACE_REFERENCE, the program face_reference, and
FORMULALEX_FACE_CASES, the table it reads), the example formulas
(FORMULALEX_EXAMPLES), a generated corpus, and the tool's JSON Lines read
back."""
import json
import os
import pathlib
import random
import subprocess

import pytest

import formulalex

TOOL = os.environ.get("FORMULALEX_TOOL", "")
FACE_REFERENCE = os.environ.get("FORMULALEX_FACE_REFERENCE", "")
FACE_CASES = pathlib.Path(os.environ.get("FORMULALEX_FACE_CASES", ""))
EXAMPLES = pathlib.Path(os.environ.get("FORMULALEX_EXAMPLES", ""))
# The ways a scan begins: a whole text (no condition given: a byte-order
# mark at its start is one, as the tool reads a file), or a text that
# continues another, in a string or a comment (the tool's --start).
STARTS = [None, formulalex.Condition.IN_STRING, formulalex.Condition.IN_COMMENT]
START_IDS = ["whole", "IN_STRING", "IN_COMMENT"]
START_OPTIONS = {
    None: [],
    formulalex.Condition.IN_STRING: ["--start", "string"],
    formulalex.Condition.IN_COMMENT: ["--start", "comment"],
}


def pytest_configure(config):
    # The stage installs a wheel; an editable install (docs/python.md,
    # "Tests") runs the others with -m "not installed".
    config.addinivalue_line(
        "markers",
        "installed: holds of the package installed from its wheel, not of an editable one",
    )
    if not TOOL or not os.access(TOOL, os.X_OK):
        raise pytest.UsageError("FORMULALEX_TOOL must name the built formulalex tool")
    if not FACE_REFERENCE or not os.access(FACE_REFERENCE, os.X_OK):
        raise pytest.UsageError("FORMULALEX_FACE_REFERENCE must name the built face_reference")
    if not FACE_CASES.is_file():
        raise pytest.UsageError("FORMULALEX_FACE_CASES must name tests/faces/cases.json")
    if not EXAMPLES.is_dir():
        raise pytest.UsageError("FORMULALEX_EXAMPLES must name the examples folder")


def example_files():
    files = sorted(EXAMPLES.glob("*.fml"))
    assert files, f"no examples in {EXAMPLES}"
    return files


def encoding_of(data: bytes) -> str:
    """The encoding a text of the examples is in: UTF-8 when the bytes are
    valid UTF-8, else GBK."""
    try:
        data.decode("utf-8")
        return "utf-8"
    except UnicodeDecodeError:
        return "gbk"


def check_condition(start):
    """check()'s condition for a way of beginning: a whole text is checked
    from INITIAL."""
    return formulalex.Condition.INITIAL if start is None else start


def run_tool(paths, *options):
    """The tool's output for the files, one run."""
    done = subprocess.run([TOOL, *options, *map(str, paths)], capture_output=True, check=False)
    assert done.returncode in (0, 1), done.stderr.decode(errors="replace")
    return done.stdout.decode("utf-8")


def problem_of_record(record) -> formulalex.Problem:
    """A problem of the tool's --check --format json (or of face_reference)
    as check() of bytes gives it: start and end are byte offsets."""
    return formulalex.Problem(
        start=record["offset"],
        end=record["offset"] + record["length"],
        line=record["line"],
        column=record["char_column"],
        byte_column=record["byte_column"],
        kind=record["kind"],
        severity=record["severity"],
        message=record["message"],
    )


def character_owners(data: bytes, encoding: str) -> list[int]:
    """For each byte of data, a text of `encoding`, the index of the
    character that holds it; and past the last byte, the number of
    characters."""
    text = data.decode(encoding)
    owners = []
    for index, character in enumerate(text):
        owners += [index] * len(character.encode(encoding))
    assert len(owners) == len(data)
    return owners + [len(text)]


def as_str_problem(problem, owners):
    """A problem of bytes as check() of their str gives it: from the
    character that holds its first byte to the end of the one that holds
    its last, or at the character that holds its place."""
    start = owners[problem.start]
    end = owners[problem.end - 1] + 1 if problem.end > problem.start else start
    return problem._replace(start=start, end=end)


def tool_records(paths, *options):
    """The tool's JSON records, a list per file, in the order of paths."""
    records = {str(path): [] for path in paths}
    for line in run_tool(paths, "--format", "json", *options).splitlines():
        record = json.loads(line)
        records[record["file"]].append(record)
    return [records[str(path)] for path in paths]


# ---- The generated corpus ---------------------------------------------------

CHINESE = ["短期", "均线", "买入", "題", "說明", "金叉", "é均", "中", "價格"]
OUTSIDE_BMP = ["😀", "𠀀", "𝔸", "🀄"]
PIECES_ASCII = [
    "MA",
    "ma",
    "CLOSE",
    "ema",
    "REF",
    "DRAWTEXT",
    "drawtext",
    "COLORRED",
    "colorlired",
    "COLORFF00FF",
    "color12345g",
    "STICK",
    "LINETHICK3",
    "LINETHICK0",
    "X1",
    "_a",
    "12",
    "0x1F",
    "0XZ",
    "3.5",
    ".5",
    "5.",
    "5DAYS",
    "123456789012345678901X",
    ":=",
    ":",
    "<=",
    ">=",
    "<>",
    "&&",
    "||",
    "==",
    "!=",
    "+",
    "-",
    "*",
    "/",
    "%",
    "(",
    ")",
    ",",
    ";",
    ".",
    "!",
    "$",
    "#",
    "##",
    "@",
    "`",
    "~",
    "^",
    "[",
    "]",
    "\\",
    " ",
    "  ",
    "\t",
    "\r",
    "\n",
    "\r\n",
    "'",
    '"',
    "{",
    "}",
    "//",
    "{ x }",
    "'Buy'",
    '"Sell"',
    "// note\n",
    "\0",
]


def _piece(rng, chinese_ok):
    roll = rng.random()
    if chinese_ok and roll < 0.2:
        return rng.choice(CHINESE)
    if chinese_ok and roll < 0.25:
        return rng.choice(OUTSIDE_BMP)
    return rng.choice(PIECES_ASCII)


def formula_text(rng, length, chinese_ok=True):
    """A text of about `length` pieces of formulas: names, keywords, fixed
    words, numbers, operators, strings and comments, open and closed."""
    return "".join(_piece(rng, chinese_ok) for _ in range(length))


def high_bytes(rng, length):
    """Bytes that are no UTF-8 and only partly GBK: any byte but NUL."""
    return bytes(
        rng.choice([rng.randrange(0x80, 0x100), rng.randrange(1, 0x80)]) for _ in range(length)
    )


def corpus_texts(seed=23, count=60):
    """The generated texts as (name, bytes, encoding): UTF-8 with Chinese and
    characters outside the BMP, GBK bytes, and bytes that neither decodes;
    NUL bytes among them, and some texts begin with a UTF-8 byte-order
    mark."""
    rng = random.Random(seed)
    texts = []
    for i in range(count):
        kind = i % 4
        if kind == 0:
            mark = "\ufeff" if i % 8 == 0 else ""
            texts.append((f"utf8_{i}", (mark + formula_text(rng, 80)).encode("utf-8"), "utf-8"))
        elif kind == 1:
            text = formula_text(rng, 80).replace("é", "e")
            for character in OUTSIDE_BMP:
                text = text.replace(character, "x")
            texts.append((f"gbk_{i}", text.encode("gbk"), "gbk"))
        else:
            mark = b"\xef\xbb\xbf" if i % 8 in (2, 3) else b""
            mixed = mark + b"".join(
                rng.choice([formula_text(rng, 8).encode("utf-8"), high_bytes(rng, 6)])
                for _ in range(12)
            )
            texts.append((f"bytes_{i}", mixed, "utf-8" if kind == 2 else "gbk"))
    return texts


@pytest.fixture(scope="session")
def corpus_dir(tmp_path_factory):
    """The corpus written out, one file a text, with the list of
    (path, bytes, encoding)."""
    folder = tmp_path_factory.mktemp("corpus")
    files = []
    for name, data, encoding in corpus_texts():
        path = folder / f"{name}.fml"
        path.write_bytes(data)
        files.append((path, data, encoding))
    return files


def char_offset(data: bytes, byte: int, encoding: str) -> int:
    """The characters of the str whose bytes are `data` that begin before
    byte offset `byte`: each character belongs to the token holding its
    first byte."""
    count, i = 0, 0
    while i < byte:
        count += 1
        if encoding == "utf-8":
            lead = data[i]
            i += 1 if lead < 0x80 else 2 if lead < 0xE0 else 3 if lead < 0xF0 else 4
        else:
            i += 1 if data[i] < 0x80 else 2
    return count
