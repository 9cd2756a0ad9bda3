# SPDX-License-Identifier: MIT
"""The fast roads give the tokens of tokenize(), field for field:
tokenize_spans() as (code, start, end) tuples, tokenize_arrays() as three
arrays, for bytes and str in both encodings and every start condition; and
FormulaLexer.get_tokens() gives what Pygments' own Lexer.get_tokens gives
from the lexer's triples, through its options and filters."""

import pytest
from pygments.lexer import Lexer
from pygments.token import Name

import formulalex
from conftest import STARTS, START_IDS, corpus_texts
from formulalex.pygments import FormulaLexer


def corpus_cases():
    """(text, encoding): each corpus text as bytes, and as a str where it is
    a text of its encoding."""
    for _, data, encoding in corpus_texts(seed=5, count=16):
        yield data, encoding
        try:
            yield data.decode(encoding), encoding
        except UnicodeDecodeError:
            pass


CASES = list(corpus_cases()) + [
    ("", "utf-8"),
    (b"", "gbk"),
    ("'open\n{x", "utf-8"),
    (b"\0\xff@", "utf-8"),
]


@pytest.mark.parametrize("condition", STARTS, ids=START_IDS)
def test_spans_and_arrays_are_the_tokens_of_tokenize(condition):
    for text, encoding in CASES:
        tokens = [
            (t.code, t.start, t.end)
            for t in formulalex.tokenize(text, encoding=encoding, condition=condition)
        ]
        spans = list(formulalex.tokenize_spans(text, encoding=encoding, condition=condition))
        assert spans == tokens
        assert all(type(span) is tuple and type(span[0]) is formulalex.TokenCode for span in spans)
        codes, starts, ends = formulalex.tokenize_arrays(
            text, encoding=encoding, condition=condition
        )
        assert (codes.typecode, starts.typecode, ends.typecode) == ("B", "Q", "Q")
        assert list(zip(codes, starts, ends)) == tokens


def test_a_scanner_serves_every_road_with_its_keyword_lists():
    text = "foo:=MA(C,5);DRAWICON"
    with formulalex.Scanner(keywords1="FOO", keywords2=["ma"]) as scanner:
        tokens = [(t.code, t.start, t.end) for t in scanner.tokenize(text)]
        assert (
            tokens[0][0] is formulalex.TokenCode.KEYWORD1
            and tokens[2][0] is formulalex.TokenCode.KEYWORD2
        )
        assert list(scanner.tokenize_spans(text)) == tokens
        codes, starts, ends = scanner.tokenize_arrays(text)
        assert list(zip(codes, starts, ends)) == tokens
        # Arrays after part of a loop hold the tokens left, the batch begun
        # among them; then the scanner is at the end.
        scanner.tokenize_spans(text)
        first = next(scanner)
        rest = scanner.tokenize_arrays(text)
        assert first == tokens[0] and len(rest[0]) == len(tokens)
        scanner.tokenize(text)
        next(scanner)
        codes, starts, ends = scanner._arrays()
        assert list(zip(codes, starts, ends)) == tokens[1:]
        assert next(scanner, None) is None
        # A new text starts over in the form asked for.
        assert isinstance(next(scanner.tokenize(text)), formulalex.Token)
    with pytest.raises(ValueError, match="closed"):
        scanner.tokenize_arrays(text)
    with pytest.raises(ValueError, match="closed"):
        scanner.tokenize_spans(text)


def test_the_arrays_of_a_long_text_and_their_buffers():
    text = "均线:=MA(CLOSE,5); {说明}\n" * 20000  # past the length that lets the GIL go
    tokens = [(int(t.code), t.start, t.end) for t in formulalex.tokenize(text)]
    codes, starts, ends = formulalex.tokenize_arrays(text)
    assert list(zip(codes, starts, ends)) == tokens
    view = memoryview(starts)
    assert (view.format, view.itemsize, len(view)) == ("Q", 8, len(tokens))
    assert bytes(codes) == bytes(code for code, _, _ in tokens)


@pytest.mark.parametrize(
    "text,error",
    [
        (42, TypeError),
        ("\ud800", ValueError),
        ("😀", ValueError),  # GBK cannot hold it
    ],
)
def test_bad_texts_are_refused_as_tokenize_refuses_them(text, error):
    encoding = "gbk" if text == "😀" else "utf-8"
    for road in (formulalex.tokenize, formulalex.tokenize_spans, formulalex.tokenize_arrays):
        with pytest.raises(error):
            road(text, encoding=encoding)
    with formulalex.Scanner() as scanner:
        with pytest.raises(ValueError, match="form"):
            scanner._set_text("x", None, None, 9)
        with pytest.raises(TypeError, match="types"):
            scanner._set_text("x", None, None, formulalex._formulalex.FORM_PAIRS)


def base_tokens(lexer, text, unfiltered=False):
    """What Pygments' own Lexer.get_tokens makes of the lexer's triples."""
    return list(Lexer.get_tokens(lexer, text, unfiltered))


@pytest.mark.parametrize(
    "options",
    [
        {},
        {"stripnl": False, "ensurenl": False},
        {"stripall": True},
        {"tabsize": 4},
        {"encoding": "gbk"},
    ],
    ids=["default", "as-is", "stripall", "tabsize", "gbk"],
)
def test_get_tokens_is_pygments_own(options):
    texts = ["\ufeff\n\nA:=MA(C,5);\r\n\t{x}\r'a\n", "", "均{x}\t@"]
    texts += [text for text, _ in CASES if isinstance(text, str)]
    lexer = FormulaLexer(**options)
    for text in texts:
        assert list(lexer.get_tokens(text)) == base_tokens(lexer, text)
    assert list(lexer.get_tokens("A\n".encode())) == base_tokens(lexer, b"A\n")


def test_get_tokens_goes_through_filters_and_subclasses():
    lexer = FormulaLexer()
    lexer.add_filter("keywordcase", case="lower")
    lexer.add_filter("highlight", names=["X"])
    text = "X:=MA(C,5); DRAWTEXT"
    assert list(lexer.get_tokens(text)) == base_tokens(lexer, text)
    assert list(lexer.get_tokens(text, unfiltered=True)) == base_tokens(lexer, text, True)
    assert list(lexer.get_tokens(text)) != list(lexer.get_tokens(text, unfiltered=True))
    assert [v for _, v in lexer.get_tokens(text, unfiltered=True)][:3] == ["X", ":=", "MA"]

    class Upper(FormulaLexer):
        def get_tokens_unprocessed(self, text):
            for index, kind, value in super().get_tokens_unprocessed(text):
                yield index, Name if value.isupper() else kind, value.lower()

    assert [v for _, v in Upper().get_tokens("MA;")] == ["ma", ";", "\n"]
