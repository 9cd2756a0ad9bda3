# SPDX-License-Identifier: MIT
"""Tokens and problems of stock-charting indicator formulas.

The scanner and the problem finder are the formulalex library itself,
compiled into the extension formulalex._formulalex; this module gives them a
Python face:

- tokenize(text) yields each Token(code, name, start, end, text);
- tokenize_spans(text) yields each token as a plain (code, start, end)
  tuple, the fast road for a loop that unpacks them;
- tokenize_arrays(text) gives the codes, starts and ends of all the tokens
  as three array.array ('B', 'Q', 'Q'), with no Python object a token, for
  analyses over many texts;
- check(text) gives the Problems of text, each a Problem(start, end, line,
  column, byte_column, kind, severity, message), as the library's problem
  finder reports them (the tool's --check, the language server, the web
  package), with the encoding the text was read in;
- Scanner keeps its keyword lists for many texts, and closes as a context
  manager;
- TokenCode and Condition are the library's token codes and start
  conditions, made from its own tables, and PROBLEM_KINDS its kinds of
  problem.

A str is scanned in the bytes of `encoding` (UTF-8 or GBK) and its tokens
are told in characters: each character belongs to the token that holds its
first byte.  Bytes (or another bytes-like object) are scanned as stored, told
in bytes, and each token's text is decoded by `encoding` (U+FFFD for each byte
that begins no character).
"""
from __future__ import annotations

import array
import codecs
import enum
import functools
import importlib.resources
import types
from typing import Iterable, Iterator, Mapping, NamedTuple, Optional, Tuple, Union

from . import _formulalex

__all__ = [
    "MAX_TEXT_BYTES",
    "MAX_WORD_LIST",
    "PROBLEM_KINDS",
    "Condition",
    "Problem",
    "Problems",
    "Scanner",
    "Token",
    "TokenCode",
    "__version__",
    "check",
    "tokenize",
    "tokenize_arrays",
    "tokenize_spans",
]

__version__: str = _formulalex.version()

#: The longest text taken, in bytes as scanned (a str: in its encoding).
MAX_TEXT_BYTES: int = _formulalex.MAX_TEXT_BYTES

#: The longest keyword list taken, in bytes as scanned: the library's bound.
MAX_WORD_LIST: int = _formulalex.MAX_WORD_LIST

_ROWS = _formulalex.TOKEN_TABLE
_COLUMN = {name: i for i, name in enumerate(_formulalex.TOKEN_COLUMNS)}


def _column(name: str, doc: str) -> property:
    """A read-only property of TokenCode: the code's value in a column of
    the library's token table."""
    i = _COLUMN[name]
    return property(lambda self: _ROWS[self][i], doc=doc)


class _TableCode(enum.IntEnum):
    """A token code, with the rest of its row of the library's token table:
    its names and descriptions, and how every face shows it."""

    token_name = _column("name", 'The code\'s name in the library, such as "TOKEN_NAME".')
    style = _column("style", 'The editor style\'s name, such as "SCE_FORMULA_NAME".')
    tags = _column("tags", 'The editor style\'s tags, such as "identifier".')
    description = _column("description", "What the code stands for.")
    class_name = _column("class_name", 'A short lower-case word for style sheets, such as "name".')
    css_class = _column("css_class", 'The CSS class of the web package, such as "fl-name".')
    semantic_type = _column(
        "semantic_type",
        'The Language Server Protocol\'s semantic-token type, such as "variable"; "" for none.',
    )
    semantic_modifiers = _column(
        "semantic_modifiers",
        'Its semantic-token modifiers, separated by spaces, such as "defaultLibrary"; "" for none.',
    )
    pygments_type = _column("pygments_type", 'The Pygments token type, such as "Name.Builtin".')
    light = _column("light", 'The colour on a light theme, "#rrggbb".')
    light_background = _column(
        "light_background", 'The background on a light theme, "#rrggbb"; "" for the theme\'s own.'
    )
    dark = _column("dark", 'The colour on a dark theme, "#rrggbb".')
    dark_background = _column(
        "dark_background", 'The background on a dark theme, "#rrggbb"; "" for the theme\'s own.'
    )
    font = _column("font", 'The font: "", "bold", "italic" or "bold italic".')
    ansi = _column("ansi", 'A terminal\'s SGR parameters, such as "1;34"; "" for its own look.')


#: The token codes: TokenCode.NAME is 1, its token_name "TOKEN_NAME".
TokenCode = _TableCode(
    "TokenCode",
    [(name[len("TOKEN_") :], code) for code, name, *_ in _ROWS],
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


#: The library's kinds of problem, in its order, each with its severity:
#: PROBLEM_KINDS["invalid-token"] is "error", PROBLEM_KINDS["not-utf8"] "note".
PROBLEM_KINDS: Mapping[str, str] = types.MappingProxyType(
    {name: severity for _, name, severity in _formulalex.PROBLEM_KINDS}
)
_NOTE = dict(_formulalex.SEVERITIES)["NOTE"]


class Problem(NamedTuple):
    """A problem of a formula, as the library's problem finder reports it.

    start and end: what it stands for, characters of a str or bytes of
    bytes; for a str, from the character that holds its first byte to the
    end of the one that holds its last (start == end for a problem that
    names no text, such as a string left open, which lies at its quote).
    line, column and byte_column count from 1, column in characters and
    byte_column in bytes of the encoding read.  kind is one of
    PROBLEM_KINDS ("invalid-token", ...), severity "error" or "note" (a
    note is no problem: a remark on how the text was read), message the
    library's words."""

    start: int
    end: int
    line: int
    column: int
    byte_column: int
    kind: str
    severity: str
    message: str

    @property
    def note(self) -> bool:
        """True for a note (severity "note"), which is no problem."""
        return self.severity == _NOTE


class Problems(list):
    """The list of Problem that check() gives, in the order found, with the
    encoding the text was read in: "utf-8" or "gbk"."""

    def __init__(self, problems: Iterable[Problem] = (), encoding: str = "utf-8") -> None:
        super().__init__(problems)
        self._encoding = encoding

    @property
    def encoding(self) -> str:
        """The encoding the text was read in: "utf-8" or "gbk" (for bytes
        checked with encoding None or "guess", the library's guess)."""
        return self._encoding

    def __reduce__(self):
        return (type(self), (list(self), self._encoding))


_BLANKS = frozenset(" \t\r\n\f\v")
# The tool's spellings of its two encodings, in any case.
_SPELLINGS = {"utf-8": "utf-8", "utf8": "utf-8", "gbk": "gbk", "cp936": "gbk", "936": "gbk"}
# The library's codes of "guess", "utf-8" and "gbk"; only check() of bytes
# takes "guess".
_CODES = dict(_formulalex.ENCODINGS)
_NAMES = {code: name for name, code in _CODES.items()}
_GUESS = "guess"
_GUESS_CODE = _CODES[_GUESS]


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
    if name not in _CODES or name == _GUESS:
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
    in the bytes of the text's encoding, at most MAX_WORD_LIST of them."""
    listed = _word_bytes(words, which, code)
    if len(listed) > MAX_WORD_LIST:
        raise ValueError(
            f"{which} is {len(listed)} bytes long: a keyword list holds {MAX_WORD_LIST} at most"
        )
    return listed


def _word_bytes(words: Words, which: str, code: int) -> bytes:
    """The bytes of a keyword list, as _word_list takes them."""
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

    def tokenize(self, text: Union[str, bytes], *, condition: Optional[int] = None) -> Scanner:
        """Starts over at the first character of text and returns the
        scanner, an iterator over the tokens.  Without a condition text is a
        whole text, whose byte-order mark (U+FEFF at its start) is a
        TOKEN_SPACE token; with one, text continues another (a line of a
        document after the first, a range) from that condition, and a mark
        at its start is text like any other."""
        self._set_text(text, condition)
        return self

    def tokenize_spans(
        self, text: Union[str, bytes], *, condition: Optional[int] = None
    ) -> Iterator[Tuple[TokenCode, int, int]]:
        """As tokenize(), but the scanner then yields each token as a plain
        (code, start, end) tuple: the fields a loop mostly reads, made
        without a Token, so that `for code, start, end in ...` unpacks at
        the speed of a tuple.  text[start:end] is the token's text (for
        bytes, before it is decoded)."""
        self._set_text(text, condition, None, _formulalex.FORM_SPANS)
        return self

    def tokenize_arrays(
        self, text: Union[str, bytes], *, condition: Optional[int] = None
    ) -> Tuple[array.array, array.array, array.array]:
        """The tokens of text at once, as (codes, starts, ends): three
        array.array of one item a token, the codes of typecode 'B' and the
        offsets of 'Q' (characters of a str, bytes of bytes, as tokenize()
        tells them).  No Python object is made for a token, so this is the
        road for analyses over many texts; the arrays' buffers go to
        memoryview, numpy.frombuffer and the like.  See tokenize() for
        condition."""
        self._set_text(text, condition)
        return self._arrays()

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
    condition: Optional[int] = None,
) -> Iterator[Token]:
    """Yields the tokens of text, from its start, a batch at a time: they
    tile the text, and their texts joined give it back (for bytes, decoded).
    Without a condition text is a whole text; with one, it continues another
    from that start condition (see Scanner.tokenize).  See Scanner for the
    keyword lists."""
    return Scanner(keywords1=keywords1, keywords2=keywords2, encoding=encoding).tokenize(
        text, condition=condition
    )


def tokenize_spans(
    text: Union[str, bytes],
    *,
    keywords1: Words = None,
    keywords2: Words = None,
    encoding: str = "utf-8",
    condition: Optional[int] = None,
) -> Iterator[Tuple[TokenCode, int, int]]:
    """Yields each token of text as a plain (code, start, end) tuple, the
    code a TokenCode: the tokens of tokenize(), without their names and
    texts (text[start:end] is a token's text).  See tokenize()."""
    return Scanner(keywords1=keywords1, keywords2=keywords2, encoding=encoding).tokenize_spans(
        text, condition=condition
    )


def tokenize_arrays(
    text: Union[str, bytes],
    *,
    keywords1: Words = None,
    keywords2: Words = None,
    encoding: str = "utf-8",
    condition: Optional[int] = None,
) -> Tuple[array.array, array.array, array.array]:
    """The tokens of text as three array.array, (codes, starts, ends): the
    codes of typecode 'B' (the ints of TokenCode), the offsets of 'Q', item
    i of each telling token i of tokenize().  See Scanner.tokenize_arrays."""
    with Scanner(keywords1=keywords1, keywords2=keywords2, encoding=encoding) as scanner:
        return scanner.tokenize_arrays(text, condition=condition)


def check(
    text: Union[str, bytes],
    *,
    encoding: Optional[str] = None,
    condition: int = Condition.INITIAL,
) -> Problems:
    """The problems of text, found and worded by the library's problem
    finder: invalid tokens, NUL bytes, strings ended by a line feed, strings
    and brace comments left open, and notes (a `}` that ends a comment
    inside a two-byte GBK character; a text guessed to be GBK).  Lines end
    at CR, LF or CR LF.

    encoding None reads bytes as the library guesses ("guess": UTF-8 when
    they are, else GBK, with a note on the first byte that is not UTF-8
    first) and a str as "utf-8"; "guess" is for bytes only.  The result's
    encoding is the one the text was read in."""
    if encoding is None:
        code = _CODES["utf-8"] if isinstance(text, str) else _GUESS_CODE
    elif isinstance(encoding, str) and encoding.lower() == _GUESS:
        code = _GUESS_CODE
    else:
        _, code = _encoding(encoding)
    read, found = _formulalex.check(text, code, condition)
    return Problems(map(Problem._make, found), _NAMES[read])
