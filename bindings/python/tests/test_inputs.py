# SPDX-License-Identifier: MIT
"""Bad input gets TypeError or ValueError with a message that names the
fault, never a crash: the text, the keyword lists, the encoding, the start
condition, a text too long; and a closed scanner."""
import array
import json
import mmap
import subprocess
import sys
import textwrap

import pytest

import formulalex

SURROGATE = "A:=\ud800;"

CASES = [
    # (what, call, exception, words of the message)
    ("text of another type", lambda: formulalex.tokenize(42), TypeError, "str or a bytes-like"),
    ("text None", lambda: formulalex.check(None), TypeError, "NoneType"),
    (
        "lone surrogate",
        lambda: formulalex.tokenize(SURROGATE),
        ValueError,
        "text[3] is a lone surrogate (U+D800)",
    ),
    (
        "lone surrogate, GBK",
        lambda: formulalex.check(SURROGATE, encoding="gbk"),
        ValueError,
        "lone surrogate",
    ),
    (
        "no GBK form",
        lambda: formulalex.tokenize("A😀", encoding="gbk"),
        ValueError,
        "text[1] is '😀' (U+1F600), which GBK cannot hold",
    ),
    (
        "unknown encoding",
        lambda: formulalex.tokenize("A", encoding="latin-1"),
        ValueError,
        "unknown encoding 'latin-1'",
    ),
    (
        "no such encoding",
        lambda: formulalex.check("A", encoding="nonesuch"),
        ValueError,
        "'utf-8' or 'gbk'",
    ),
    (
        "encoding not a str",
        lambda: formulalex.tokenize("A", encoding=936),
        TypeError,
        "encoding must be a str",
    ),
    (
        "a guess for tokenize",
        lambda: formulalex.tokenize(b"A", encoding="guess"),
        ValueError,
        "unknown encoding 'guess'",
    ),
    (
        "a guess for a str",
        lambda: formulalex.check("A", encoding="guess"),
        ValueError,
        "a str has no encoding to guess",
    ),
    (
        "check's encoding not a str",
        lambda: formulalex.check(b"A", encoding=936),
        TypeError,
        "encoding must be a str",
    ),
    (
        "keywords of another type",
        lambda: formulalex.tokenize("A", keywords1=42),
        TypeError,
        "keywords1 must be None, a str",
    ),
    (
        "keywords holding a number",
        lambda: formulalex.Scanner(keywords2=["MA", 5]),
        TypeError,
        "keywords2 must hold str words, not int (5)",
    ),
    (
        "keywords holding bytes",
        lambda: formulalex.Scanner(keywords1=[b"MA"]),
        TypeError,
        "not bytes",
    ),
    (
        "a word with a blank",
        lambda: formulalex.Scanner(keywords1=["MA EMA"]),
        ValueError,
        "'MA EMA'",
    ),
    ("an empty word", lambda: formulalex.Scanner(keywords1=[""]), ValueError, "''"),
    (
        "keywords with a NUL",
        lambda: formulalex.Scanner(keywords1="MA\0EMA"),
        ValueError,
        "keywords1 holds a NUL",
    ),
    (
        "keywords with a surrogate",
        lambda: formulalex.Scanner(keywords1="\udc80"),
        ValueError,
        "keywords1: words[0] is a lone surrogate",
    ),
    (
        "condition out of range",
        lambda: formulalex.tokenize("A", condition=3),
        ValueError,
        "Condition.INITIAL, IN_STRING or IN_COMMENT",
    ),
    (
        "condition of another type",
        lambda: formulalex.check("A", condition="string"),
        TypeError,
        "condition must be a Condition, not 'str'",
    ),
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


def test_a_keyword_list_is_bounded_as_the_library_bounds_it():
    limit = formulalex.MAX_WORD_LIST
    assert limit == 4 << 20
    at_limit = "MA " + "A" * (limit - 3)
    tokens = list(formulalex.tokenize("MA", keywords1=at_limit))
    assert [t.name for t in tokens] == ["TOKEN_KEYWORD1"]
    for words in (at_limit + "A", (at_limit + "A").encode(), ["MA", "A" * (limit - 2)]):
        with pytest.raises(ValueError) as raised:
            formulalex.Scanner(keywords2=words)
        assert f"keywords2 is {limit + 1} bytes long" in str(raised.value)
        assert f"{limit} at most" in str(raised.value)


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


# Views whose items do not lie side by side: each is read as its bytes in
# order, the bytes that bytes(view) gives.
STRIDED = [
    ("every other byte", memoryview(b"xMxAx(xCx,x5x)")[1::2], b"MA(C,5)"),
    ("backwards", memoryview(b")5,C(AM")[::-1], b"MA(C,5)"),
    (
        "every third, GBK",
        memoryview(b"".join(bytes([b]) + b".." for b in "短期".encode("gbk")))[::3],
        "短期".encode("gbk"),
    ),
    ("items of two bytes", memoryview(array.array("H", [0x4D4D, 0, 0x4141, 0]))[::2], b"MMAA"),
    ("empty", memoryview(b"abc")[3::2], b""),
]


@pytest.mark.parametrize("what,view,data", STRIDED, ids=[case[0] for case in STRIDED])
def test_a_strided_view_is_read_as_its_bytes(what, view, data):
    assert not view.c_contiguous and view.tobytes() == data
    expected = list(formulalex.tokenize(data, encoding="gbk"))
    assert list(formulalex.tokenize(view, encoding="gbk")) == expected
    assert "".join(t.text for t in expected) == data.decode("gbk")
    assert formulalex.check(view) == formulalex.check(data)
    assert formulalex.check(view).encoding == formulalex.check(data).encoding
    with formulalex.Scanner(encoding="gbk") as scanner:
        assert list(scanner.tokenize(view, condition=formulalex.Condition.IN_STRING)) == list(
            scanner.tokenize(data, condition=formulalex.Condition.IN_STRING)
        )


# A str whose encoded form is over MAX_TEXT_BYTES though it has fewer
# characters: (call, text, encoding, bytes it takes).  Each is tried in a
# process that has less memory left than the encoded text would take; the
# refusal must come from its characters alone.
MAX = formulalex.MAX_TEXT_BYTES
TOO_LONG_ENCODED = [
    ("tokenize", "'é' * (MAX // 2) + 'A'", "utf-8", MAX + 1),
    ("check", "'中' * (MAX // 3 + 1)", "utf-8", 3 * (MAX // 3 + 1)),
    ("scanner", "'😀' * (MAX // 4) + 'A'", "utf-8", MAX + 1),
    ("tokenize", "'é' * (MAX // 2) + 'A'", "gbk", MAX + 1),
    ("check", "'中' * (MAX // 2) + 'A'", "gbk", MAX + 1),
]

UNDER_A_MEMORY_LIMIT = textwrap.dedent(
    """
    import json, resource, sys
    import formulalex

    MAX = formulalex.MAX_TEXT_BYTES
    CALLS = {
        "tokenize": lambda text, encoding: list(formulalex.tokenize(text, encoding=encoding)),
        "check": lambda text, encoding: formulalex.check(text, encoding=encoding),
        "scanner": lambda text, encoding: formulalex.Scanner(encoding=encoding).tokenize(text),
    }
    _, hard = resource.getrlimit(resource.RLIMIT_AS)

    def address_space():
        with open("/proc/self/status") as status:
            for line in status:
                if line.startswith("VmSize:"):
                    return int(line.split()[1]) * 1024

    def limited(work):
        # 64 MiB more than the process holds now, text included.
        resource.setrlimit(resource.RLIMIT_AS, (address_space() + (64 << 20), hard))
        try:
            work()
            return "taken"
        except Exception as error:
            return f"{type(error).__name__}: {error}"
        finally:
            resource.setrlimit(resource.RLIMIT_AS, (hard, hard))

    for call, text, encoding, size in json.loads(sys.argv[1]):
        text = eval(text)
        refused = limited(lambda: CALLS[call](text, encoding))
        # The witness that the limit is low enough: the encoded bytes cannot be had.
        witness = limited(lambda: bytearray(size))
        print(json.dumps([refused, witness]))
        del text
    """
)


@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="reads /proc/self/status")
def test_a_str_too_long_when_encoded_is_refused_before_it_is_encoded():
    done = subprocess.run(
        [sys.executable, "-c", UNDER_A_MEMORY_LIMIT, json.dumps(TOO_LONG_ENCODED)],
        capture_output=True,
        check=False,
    )
    assert done.returncode == 0, done.stderr.decode(errors="replace")
    results = [json.loads(line) for line in done.stdout.decode().splitlines()]
    assert results == [
        [
            f"ValueError: the text is {size} bytes in {encoding.upper()} long; formulalex takes "
            f"texts of at most {MAX} bytes (256 MiB)",
            "MemoryError: ",
        ]
        for _, _, encoding, size in TOO_LONG_ENCODED
    ]


def test_a_str_of_exactly_the_longest_encoded_text_is_taken():
    # More characters than half the bound, so that two bytes a character
    # would be too many: the bytes are counted, not bounded.
    text = "é" * (MAX // 2 - 1) + "AB"
    (token,) = formulalex.tokenize(text, keywords1="", keywords2="")
    assert (token.name, token.start, token.end) == ("TOKEN_NAME", 0, len(text))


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
