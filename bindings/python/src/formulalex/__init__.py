# SPDX-License-Identifier: MIT
"""Tokens and problems of stock-charting indicator formulas.

The scanner is the formulalex library itself, compiled into the extension
formulalex._formulalex; this module gives it a Python face:

- tokenize(text) yields each Token(code, name, start, end, text);
- check(text) gives the Problem(line, column, message, note) list that the
  command-line tool's --check reports;
- Scanner keeps its keyword lists for many texts, and closes as a context
  manager;
- TokenCode and Condition are the library's token codes and start
  conditions, made from its own tables.

A str is scanned in the bytes of `encoding` (UTF-8 or GBK) and its tokens
are told in characters: each character belongs to the token that holds its
first byte.  Bytes (or another bytes-like object) are scanned as stored, told
in bytes, and each token's text is decoded by `encoding` (U+FFFD for each byte
that begins no character).
"""
from __future__ import annotations

import codecs
import enum
import functools
import importlib.resources
from typing import Iterable, Iterator, NamedTuple, Union

from . import _formulalex

__all__ = [
    "MAX_TEXT_BYTES",
    "Condition",
    "Problem",
    "Scanner",
    "Token",
    "TokenCode",
    "__version__",
    "check",
    "tokenize",
]

__version__: str = _formulalex.version()

#: The longest text taken, in bytes as scanned (a str: in its encoding).
MAX_TEXT_BYTES: int = _formulalex.MAX_TEXT_BYTES

_ROWS = _formulalex.TOKEN_TABLE


class _TableCode(enum.IntEnum):
    """A token code, with the rest of its row of the library's token table."""

    @property
    def token_name(self) -> str:
        """The code's name in the library, such as "TOKEN_NAME"."""
        return _ROWS[self][1]

    @property
    def style(self) -> str:
        """The editor style's name, such as "SCE_FORMULA_NAME"."""
        return _ROWS[self][2]

    @property
    def tags(self) -> str:
        """The editor style's tags, such as "identifier"."""
        return _ROWS[self][3]

    @property
    def description(self) -> str:
        """What the code stands for."""
        return _ROWS[self][4]

    @property
    def class_name(self) -> str:
        """A short lower-case word for style sheets, such as "name"."""
        return _ROWS[self][5]


#: The token codes: TokenCode.NAME is 1, its token_name "TOKEN_NAME".
TokenCode = _TableCode(
    "TokenCode",
    [(name[len("TOKEN_"):], code) for code, name, *_ in _ROWS],
    module=__name__,
    qualname="TokenCode",
)

#: The start conditions a scan may begin in.
Condition = enum.IntEnum("Condition", list(_formulalex.CONDITIONS), module=__name__)


#: Token(code, name, start, end, text): one token, read as a named tuple of
#: those five; its code is a TokenCode, its offsets count characters of a
#: str or bytes of bytes.
Token = _formulalex.Token

# Token.NAME is TokenCode.NAME: the codes, where the tokens are.
for _member in TokenCode:
    setattr(Token, _member.name, _member)
del _member
_formulalex._bind(tuple(TokenCode))


class Problem(NamedTuple):
    """A problem of a formula, as the tool's --check reports it: line and
    column from 1 (columns in characters), the message, and whether it is a
    note (a remark on the Chinese-text rules, no problem)."""

    line: int
    column: int
    message: str
    note: bool


_BLANKS = frozenset(" \t\r\n\f\v")
# The tool's spellings of its two encodings, in any case.
_SPELLINGS = {"utf-8": "utf-8", "utf8": "utf-8", "gbk": "gbk", "cp936": "gbk", "936": "gbk"}
_CODES = {"utf-8": 0, "gbk": 1}


def _encoding(encoding: str) -> tuple[str, int]:
    """The encoding's name and code: the tool's spellings, or any name that
    Python's codecs give as UTF-8 or GBK."""
    if not isinstance(encoding, str):
        raise TypeError(
            f"encoding must be a str such as 'utf-8' or 'gbk', not {type(encoding).__name__}"
        )
    name = _SPELLINGS.get(encoding.lower())
    if name is None:
        try:
            name = codecs.lookup(encoding).name
        except LookupError:
            pass
    if name not in _CODES:
        raise ValueError(
            f"unknown encoding {encoding!r}: formulalex reads 'utf-8' or 'gbk' (code page 936)"
        )
    return name, _CODES[name]


@functools.lru_cache(maxsize=None)
def _shipped(which: str) -> bytes:
    """A shipped keyword list: keywords1.txt (the common functions) or
    keywords2.txt (the drawing functions)."""
    return importlib.resources.files(__name__).joinpath(f"{which}.txt").read_bytes()


Words = Union[None, str, bytes, Iterable[str]]


def _word_list(words: Words, which: str, code: int) -> bytes:
    """A keyword list as the library takes it: words separated by blanks,
    in the bytes of the text's encoding."""
    if words is None:
        return _shipped(which)
    if isinstance(words, (bytes, bytearray, memoryview)):
        listed = bytes(words)
        if b"\0" in listed:
            raise ValueError(f"{which} holds a NUL byte")
        return listed
    if isinstance(words, str):
        text = words
    else:
        try:
            items = list(words)
        except TypeError:
            raise TypeError(
                f"{which} must be None, a str of words separated by blanks, bytes, or an iterable "
                f"of str words, not {type(words).__name__}"
            ) from None
        for word in items:
            if not isinstance(word, str):
                raise TypeError(
                    f"{which} must hold str words, not {type(word).__name__} ({word!r})"
                )
            if not word or _BLANKS.intersection(word):
                raise ValueError(
                    f"{which} holds the word {word!r}: a word is not empty and holds no blank"
                )
        text = " ".join(items)
    if "\0" in text:
        raise ValueError(f"{which} holds a NUL character")
    try:
        return _formulalex._encode(text, code)
    except ValueError as error:
        raise ValueError(f"{which}: {error}".replace("text[", "words[")) from None


class Scanner(_formulalex.Scanner):
    """A scanner with its keyword lists, for any number of texts.

    keywords1 and keywords2 give the names of TOKEN_KEYWORD1 and
    TOKEN_KEYWORD2: None for the shipped lists, a str of words separated by
    blanks, bytes in the text's encoding, or an iterable of str words; they
    match names in any case.  tokenize(text) makes the scanner an iterator
    over the tokens of text, fetched a batch at a time; a new tokenize()
    starts over.  One thread at a time: a call while another thread's call
    on the same scanner runs raises RuntimeError.  close() (or leaving a
    with block) frees it.
    """

    __slots__ = ("_encoding_name",)

    def __init__(
        self, *, keywords1: Words = None, keywords2: Words = None, encoding: str = "utf-8"
    ) -> None:
        name, code = _encoding(encoding)
        super().__init__(
            _word_list(keywords1, "keywords1", code), _word_list(keywords2, "keywords2", code), code
        )
        self._encoding_name = name

    @property
    def encoding(self) -> str:
        """The encoding of the texts: "utf-8" or "gbk"."""
        return self._encoding_name

    def tokenize(self, text: Union[str, bytes], *, condition: int = Condition.INITIAL) -> Scanner:
        """Starts over at the first character of text, in condition; returns
        the scanner, an iterator over the tokens."""
        self._set_text(text, condition)
        return self

    def __iter__(self) -> Iterator[Token]:
        return self

    def __enter__(self) -> Scanner:
        return self

    def __exit__(self, *exc_info: object) -> None:
        self.close()

    def __repr__(self) -> str:
        state = "closed" if self.closed else f"encoding={self._encoding_name!r}"
        return f"<formulalex.Scanner {state}>"


def tokenize(
    text: Union[str, bytes],
    *,
    keywords1: Words = None,
    keywords2: Words = None,
    encoding: str = "utf-8",
    condition: int = Condition.INITIAL,
) -> Iterator[Token]:
    """Yields the tokens of text, from its start in condition, a batch at a
    time: they tile the text, and their texts joined give it back (for bytes,
    decoded).  See Scanner for the keyword lists."""
    return Scanner(keywords1=keywords1, keywords2=keywords2, encoding=encoding).tokenize(
        text, condition=condition
    )


def check(
    text: Union[str, bytes], *, encoding: str = "utf-8", condition: int = Condition.INITIAL
) -> list[Problem]:
    """The problems of text, worded and placed as the tool's --check does:
    invalid tokens, strings ended by a line feed, strings and brace comments
    left open, and (for GBK) notes on a `}` that ends a comment inside a
    two-byte character.  Lines end at CR, LF or CR LF."""
    _, code = _encoding(encoding)
    return [Problem._make(found) for found in _formulalex.check(text, code, condition)]

