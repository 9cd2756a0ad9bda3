# SPDX-License-Identifier: MIT
"""tokenize() gives the tokens of the native tool's --format json: on every
example and on a generated corpus (Chinese UTF-8, GBK bytes, bytes that
decode to nothing, characters outside the BMP, NUL bytes, byte-order marks),
as a whole text and in every start condition, for bytes (byte offsets) and
for str (character offsets); and the byte-order mark's rule."""
import pytest

import formulalex
from conftest import (
    START_IDS,
    START_OPTIONS,
    STARTS,
    char_offset,
    encoding_of,
    example_files,
    tool_records,
)


def as_records(tokens):
    return [(t.start, t.end - t.start, int(t.code), t.name, t.text) for t in tokens]


def expected_bytes_records(records):
    return [(r["offset"], r["length"], r["code"], r["name"], r["text"]) for r in records]


def check_str_tokens(text, data, encoding, records, tokens):
    """The str's tokens: the tool's codes, the tool's byte offsets told in
    characters, each text the str's slice, and the tool's text wherever the
    token's bytes are whole characters."""
    assert len(tokens) == len(records)
    for token, record in zip(tokens, records):
        start, end = record["offset"], record["offset"] + record["length"]
        assert (int(token.code), token.name) == (record["code"], record["name"]), record
        assert token.start == char_offset(data, start, encoding), record
        assert token.end == char_offset(data, end, encoding), record
        assert token.text == text[token.start : token.end]
        whole = data[start:end] == text[token.start : token.end].encode(encoding)
        if whole:
            assert token.text == record["text"], record
    assert "".join(t.text for t in tokens) == text


@pytest.mark.parametrize("path", example_files(), ids=lambda p: p.name)
def test_examples_as_bytes_and_str(path):
    data = path.read_bytes()
    encoding = encoding_of(data)
    (records,) = tool_records([path], "--encoding", encoding)
    tokens = list(formulalex.tokenize(data, encoding=encoding))
    assert as_records(tokens) == expected_bytes_records(records)
    text = data.decode(encoding)
    check_str_tokens(
        text, data, encoding, records, list(formulalex.tokenize(text, encoding=encoding))
    )


@pytest.mark.parametrize("condition", STARTS, ids=START_IDS)
@pytest.mark.parametrize("encoding", ["utf-8", "gbk"])
def test_corpus_as_bytes(corpus_dir, condition, encoding):
    paths = [path for path, _, _ in corpus_dir]
    all_records = tool_records(paths, "--encoding", encoding, *START_OPTIONS[condition])
    for (path, data, _), records in zip(corpus_dir, all_records):
        tokens = list(formulalex.tokenize(data, encoding=encoding, condition=condition))
        assert as_records(tokens) == expected_bytes_records(records), path.name
        undecoded = [r for r in records if "bytes" in r]
        for record in undecoded:
            assert (
                bytes.fromhex(record["bytes"])
                == data[record["offset"] : record["offset"] + record["length"]]
            )


@pytest.mark.parametrize("condition", STARTS, ids=START_IDS)
def test_corpus_as_str(corpus_dir, condition):
    """Every corpus text that is a text of its encoding, as a str; the UTF-8
    ones hold characters outside the BMP, whose four bytes the scanner may
    split."""
    cases = []
    for path, data, encoding in corpus_dir:
        try:
            cases.append((path, data, encoding, data.decode(encoding)))
        except UnicodeDecodeError:
            pass
    assert sum(1 for case in cases if any(ord(c) > 0xFFFF for c in case[3])) >= 5
    assert sum(1 for case in cases if case[2] == "gbk") >= 5
    assert sum(1 for case in cases if case[3].startswith("\ufeff")) >= 2
    for encoding in ("utf-8", "gbk"):
        chosen = [case for case in cases if case[2] == encoding]
        all_records = tool_records(
            [case[0] for case in chosen], "--encoding", encoding, *START_OPTIONS[condition]
        )
        for (path, data, _, text), records in zip(chosen, all_records):
            tokens = list(formulalex.tokenize(text, encoding=encoding, condition=condition))
            check_str_tokens(text, data, encoding, records, tokens)


# Characters outside the BMP are one character of a str and four UTF-8 bytes,
# which the scanner reads in pairs: each character belongs to the token that
# holds its first byte.
OUTSIDE_BMP_CASES = [
    ("😀", [("TOKEN_NAME", 0, 1)]),
    ("A😀B", [("TOKEN_NAME", 0, 3)]),
    ("'😀'", [("TOKEN_STRING", 0, 1), ("TOKEN_STRING", 1, 2), ("TOKEN_STRING_END", 2, 3)]),
    (
        "{𠀀}x",
        [
            ("TOKEN_COMMENT", 0, 1),
            ("TOKEN_COMMENT", 1, 2),
            ("TOKEN_COMMENT_END", 2, 3),
            ("TOKEN_NAME", 3, 4),
        ],
    ),
    ("😀;😀", [("TOKEN_NAME", 0, 1), ("TOKEN_OPERATOR", 1, 2), ("TOKEN_NAME", 2, 3)]),
]


@pytest.mark.parametrize("text,expected", OUTSIDE_BMP_CASES)
def test_offsets_around_characters_outside_the_bmp(tmp_path, text, expected):
    path = tmp_path / "case.fml"
    data = text.encode("utf-8")
    path.write_bytes(data)
    (records,) = tool_records([path], "--encoding", "utf-8")
    tokens = list(formulalex.tokenize(text))
    check_str_tokens(text, data, "utf-8", records, tokens)
    assert [(t.name, t.start, t.end) for t in tokens] == expected


def test_a_character_split_by_the_scanner_goes_to_the_token_of_its_first_byte(tmp_path):
    # é均 is C3 A9 E5 9D 87: the pairs C3A9 and E59D make a name, and 87 is
    # an invalid byte inside 均, so 均 goes to the name and the invalid token
    # is empty.
    text = "é均:=1;"
    tokens = list(formulalex.tokenize(text))
    assert [(t.name, t.start, t.end, t.text) for t in tokens[:3]] == [
        ("TOKEN_NAME", 0, 2, "é均"),
        ("TOKEN_INVALID", 2, 2, ""),
        ("TOKEN_OPERATOR", 2, 4, ":="),
    ]
    as_bytes = list(formulalex.tokenize(text.encode("utf-8")))
    assert [(t.name, t.start, t.end, t.text) for t in as_bytes[:2]] == [
        ("TOKEN_NAME", 0, 4, "é\ufffd\ufffd"),
        ("TOKEN_INVALID", 4, 5, "\ufffd"),
    ]


@pytest.mark.parametrize(
    "keywords1,keywords2,options",
    [
        ("ma  foo\tbar", "drawline", ["--keywords1", "ma  foo\tbar", "--keywords2", "drawline"]),
        (["ma", "FOO"], ("bar",), ["--keywords1", "ma FOO", "--keywords2", "bar"]),
        ("", "", ["--no-default-keywords"]),
        ("短期", None, ["--keywords1", "短期"]),
    ],
)
def test_keyword_lists_as_the_tool_takes_them(tmp_path, keywords1, keywords2, options):
    text = "MA foo Bar drawline DRAWLINE 短期 CLOSE STICKLINE ema\n"
    path = tmp_path / "words.fml"
    path.write_bytes(text.encode("utf-8"))
    (records,) = tool_records([path], "--encoding", "utf-8", *options)
    tokens = list(formulalex.tokenize(text, keywords1=keywords1, keywords2=keywords2))
    assert [(t.name, t.text) for t in tokens] == [(r["name"], r["text"]) for r in records]
    kinds = {r["name"] for r in records}
    assert len(kinds) >= 3


def test_gbk_keywords_match_gbk_names():
    text = "短期:=1;"
    for data in (text, text.encode("gbk")):
        (name, *_) = formulalex.tokenize(data, encoding="gbk", keywords1=["短期"])
        assert (name.name, name.text) == ("TOKEN_KEYWORD1", "短期")
        (name, *_) = formulalex.tokenize(data, encoding="gbk", keywords1="MA")
        assert name.name == "TOKEN_NAME"


def test_nul_bytes_are_invalid_tokens_and_scanning_goes_on():
    tokens = list(formulalex.tokenize("'a\0b' x"))
    assert [(t.name, t.text) for t in tokens] == [
        ("TOKEN_STRING", "'"),
        ("TOKEN_STRING", "a"),
        ("TOKEN_INVALID", "\0"),
        ("TOKEN_STRING", "b"),
        ("TOKEN_STRING_END", "'"),
        ("TOKEN_SPACE", " "),
        ("TOKEN_NAME", "x"),
    ]


# A byte-order mark at the start of a whole text is one TOKEN_SPACE token
# (of one character in a str, of its three bytes in bytes, whatever the
# encoding); given a condition, the text continues another, and the mark is
# text like any other (here, part of a name).
MARK_CASES = [
    # (text, encoding, condition, the first tokens as (name, start, end))
    ("\ufeffMA", "utf-8", None, [("TOKEN_SPACE", 0, 1), ("TOKEN_KEYWORD1", 1, 3)]),
    (b"\xef\xbb\xbfMA", "utf-8", None, [("TOKEN_SPACE", 0, 3), ("TOKEN_KEYWORD1", 3, 5)]),
    (b"\xef\xbb\xbfMA", "gbk", None, [("TOKEN_SPACE", 0, 3), ("TOKEN_KEYWORD1", 3, 5)]),
    ("\ufeffMA", "utf-8", formulalex.Condition.INITIAL, [("TOKEN_NAME", 0, 3)]),
    (b"\xef\xbb\xbfMA", "utf-8", formulalex.Condition.INITIAL, [("TOKEN_NAME", 0, 5)]),
    (
        "\ufeff}x",
        "utf-8",
        formulalex.Condition.IN_COMMENT,
        [("TOKEN_COMMENT", 0, 1), ("TOKEN_COMMENT_END", 1, 2)],
    ),
    ("A\ufeff", "utf-8", None, [("TOKEN_NAME", 0, 2)]),  # only at the start
]


@pytest.mark.parametrize(
    "text,encoding,condition,expected", MARK_CASES, ids=[str(i) for i in range(len(MARK_CASES))]
)
def test_a_byte_order_mark_begins_a_whole_text(text, encoding, condition, expected):
    tokens = list(formulalex.tokenize(text, encoding=encoding, condition=condition))
    assert [(t.name, t.start, t.end) for t in tokens[: len(expected)]] == expected
    with formulalex.Scanner(encoding=encoding) as scanner:
        assert list(scanner.tokenize(text, condition=condition)) == tokens
        # A scanner reused for another text starts that one whole too.
        list(scanner.tokenize("X", condition=formulalex.Condition.IN_STRING))
        assert list(scanner.tokenize(text, condition=condition)) == tokens


def test_a_whole_text_with_a_mark_is_read_as_the_tool_reads_a_file(tmp_path):
    data = "\ufeff短期:=MA(C,5);@".encode("utf-8")
    path = tmp_path / "mark.fml"
    path.write_bytes(data)
    (records,) = tool_records([path], "--encoding", "utf-8")
    assert records[0]["name"] == "TOKEN_SPACE" and records[0]["length"] == 3
    assert as_records(formulalex.tokenize(data)) == expected_bytes_records(records)
    text = data.decode("utf-8")
    check_str_tokens(text, data, "utf-8", records, list(formulalex.tokenize(text)))
