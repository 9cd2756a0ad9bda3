# SPDX-License-Identifier: MIT
"""Bad input gets TypeError or ValueError with a message that names the
fault, never a crash: the text, the keyword lists, the encoding, the start
condition, a text too long; and a closed scanner."""
import mmap

import pytest

import formulalex

SURROGATE = "A:=\ud800;"

CASES = [
    # (what, call, exception, words of the message)
    ("text of another type", lambda: formulalex.tokenize(42), TypeError, "str or a bytes-like"),
    ("text None", lambda: formulalex.check(None), TypeError, "NoneType"),
    ("lone surrogate", lambda: formulalex.tokenize(SURROGATE), ValueError, "text[3] is a lone surrogate (U+D800)"),
    ("lone surrogate, GBK", lambda: formulalex.check(SURROGATE, encoding="gbk"), ValueError, "lone surrogate"),
    ("no GBK form", lambda: formulalex.tokenize("A😀", encoding="gbk"), ValueError, "text[1] is '😀' (U+1F600), which GBK cannot hold"),
    ("unknown encoding", lambda: formulalex.tokenize("A", encoding="latin-1"), ValueError, "unknown encoding 'latin-1'"),
    ("no such encoding", lambda: formulalex.check("A", encoding="nonesuch"), ValueError, "'utf-8' or 'gbk'"),
    ("encoding not a str", lambda: formulalex.tokenize("A", encoding=936), TypeError, "encoding must be a str"),
    ("a guess for tokenize", lambda: formulalex.tokenize(b"A", encoding="guess"), ValueError, "unknown encoding 'guess'"),
    ("a guess for a str", lambda: formulalex.check("A", encoding="guess"), ValueError, "a str has no encoding to guess"),
    ("check's encoding not a str", lambda: formulalex.check(b"A", encoding=936), TypeError, "encoding must be a str"),
    ("keywords of another type", lambda: formulalex.tokenize("A", keywords1=42), TypeError, "keywords1 must be None, a str"),
    ("keywords holding a number", lambda: formulalex.Scanner(keywords2=["MA", 5]), TypeError, "keywords2 must hold str words, not int (5)"),
    ("keywords holding bytes", lambda: formulalex.Scanner(keywords1=[b"MA"]), TypeError, "not bytes"),
    ("a word with a blank", lambda: formulalex.Scanner(keywords1=["MA EMA"]), ValueError, "'MA EMA'"),
    ("an empty word", lambda: formulalex.Scanner(keywords1=[""]), ValueError, "''"),
    ("keywords with a NUL", lambda: formulalex.Scanner(keywords1="MA\0EMA"), ValueError, "keywords1 holds a NUL"),
    ("keywords with a surrogate", lambda: formulalex.Scanner(keywords1="\udc80"), ValueError, "keywords1: words[0] is a lone surrogate"),
    ("condition out of range", lambda: formulalex.tokenize("A", condition=3), ValueError, "Condition.INITIAL, IN_STRING or IN_COMMENT"),
    ("condition of another type", lambda: formulalex.check("A", condition="string"), TypeError, "condition must be a Condition, not 'str'"),
]


@pytest.mark.parametrize("what,call,exception,words", CASES, ids=[case[0] for case in CASES])
def test_bad_input(what, call, exception, words):
    with pytest.raises(exception) as raised:
        call()
    assert words in str(raised.value)


def test_a_text_of_one_gib_is_refused(tmp_path):
    # A sparse file of 1 GiB, mapped: the text is refused before a byte is read.
    path = tmp_path / "huge.fml"
    with open(path, "wb") as file:
        file.truncate(1 << 30)
    with open(path, "rb") as file, mmap.mmap(file.fileno(), 0, access=mmap.ACCESS_READ) as mapped:
        for call in (formulalex.tokenize, formulalex.check):
            with pytest.raises(ValueError) as raised:
                call(mapped)
            assert "1073741824 bytes long" in str(raised.value)
            assert str(formulalex.MAX_TEXT_BYTES) in str(raised.value)


def test_the_longest_text_and_one_more():
    limit = formulalex.MAX_TEXT_BYTES
    assert limit == 256 << 20
    with pytest.raises(ValueError, match="268435457 characters long"):
        formulalex.tokenize("A" * (limit + 1))
    # At the limit the text is taken: one name, a quarter of a GiB long.
    (token,) = formulalex.tokenize(b"A" * limit, keywords1="", keywords2="")
    assert (token.name, token.start, token.end) == ("TOKEN_NAME", 0, limit)


def test_other_bytes_like_objects_are_texts():
    expected = list(formulalex.tokenize(b"MA(C,5)"))
    assert list(formulalex.tokenize(bytearray(b"MA(C,5)"))) == expected
    assert list(formulalex.tokenize(memoryview(b"xMA(C,5)")[1:])) == expected


def test_a_closed_scanner_refuses_work():
    with formulalex.Scanner() as scanner:
        assert list(scanner.tokenize("A")) != []
    assert scanner.closed
    with pytest.raises(ValueError, match="this Scanner is closed"):
        scanner.tokenize("A")
    with pytest.raises(ValueError, match="this Scanner is closed"):
        next(scanner)
    scanner.close()  # a second close does nothing


def test_a_failed_call_leaves_no_text_behind():
    scanner = formulalex.Scanner().tokenize("A B C")
    next(scanner)
    with pytest.raises(ValueError):
        scanner.tokenize(SURROGATE)
    assert list(scanner) == []
    assert [t.text for t in scanner.tokenize("D")] == ["D"]


def test_encoding_spellings():
    for spelling in ("utf-8", "UTF8", "u8", "utf_8"):
        assert formulalex.Scanner(encoding=spelling).encoding == "utf-8"
    for spelling in ("gbk", "GBK", "cp936", "936", "ms936"):
        assert formulalex.Scanner(encoding=spelling).encoding == "gbk"
