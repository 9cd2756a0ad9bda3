# SPDX-License-Identifier: MIT
"""FormulaLexer: the formulalex scanner as a Pygments lexer, registered as
"formula" (also "fml", for *.fml files) through the pygments.lexers entry
point, so that pygmentize, Sphinx's code-block:: formula and MkDocs find it.

Options (as for every Pygments lexer, also given as -O name=value):
- keywords1, keywords2: the names of the two keyword lists, words separated
  by blanks or a list of words; by default the shipped lists;
- encoding (or inencoding): "gbk" scans the text in its GBK bytes, so that
  the scanner's rules for two-byte characters apply as to a GBK file; any
  other encoding scans its UTF-8 bytes.
"""
from __future__ import annotations

from typing import Iterator, Tuple

from pygments.filter import apply_filters
from pygments.lexer import Lexer
from pygments.token import _TokenType, string_to_tokentype

from . import Scanner, TokenCode, _formulalex

__all__ = ["FormulaLexer", "TOKEN_TYPES"]

#: The Pygments token type of each token code, from the library's token
#: table (TokenCode.pygments_type, such as "Name.Builtin"): the one table
#: the lexer and its tests follow.  The scanner never fails: an invalid
#: token is part of the formula, shown as Generic.Error ("gr", red in the
#: usual styles), not Pygments' Error, which says that a lexer failed and
#: makes Sphinx drop the highlighting of the whole block.
TOKEN_TYPES = {code: string_to_tokentype(code.pygments_type) for code in TokenCode}

_TYPES_BY_CODE = tuple(TOKEN_TYPES[code] for code in TokenCode)


class FormulaLexer(Lexer):
    """Indicator formulas of stock-charting software, scanned by formulalex."""

    name = "Formula"
    aliases = ["formula", "fml"]
    filenames = ["*.fml"]
    mimetypes = ["text/x-formula"]

    def __init__(self, **options):
        super().__init__(**options)
        gbk = str(self.encoding).lower() in ("gbk", "cp936", "936", "ms936")
        self._encoding = "gbk" if gbk else "utf-8"
        self._keywords = {name: options.get(name) for name in ("keywords1", "keywords2")}
        Scanner(encoding=self._encoding, **self._keywords).close()  # bad options fail here

    def get_tokens_unprocessed(self, text: str) -> Iterator[Tuple[int, _TokenType, str]]:
        """(index, token type, text) for each token: the texts tile the text.
        A scanner of its own for each text, so that texts may be highlighted
        at once; a text that GBK cannot hold is scanned as UTF-8.  Each text
        is a whole one, from its start.  The scanner itself is the iterator:
        it gives Pygments' triples."""
        return self._scan(text, _formulalex.FORM_TRIPLES)

    def get_tokens(self, text, unfiltered: bool = False) -> Iterator[Tuple[_TokenType, str]]:
        """(token type, text) for each token, after Pygments' preprocessing
        of the text (its options stripnl, tabsize and the like) and through
        the lexer's filters, as Lexer.get_tokens gives them; the pairs come
        straight from the scanner.  A subclass with a get_tokens_unprocessed
        of its own, or a Pygments without _preprocess_lexer_input, gets
        Lexer.get_tokens."""
        preprocess = getattr(self, "_preprocess_lexer_input", None)
        if preprocess is None or type(self).get_tokens_unprocessed is not _UNPROCESSED:
            return super().get_tokens(text, unfiltered)
        stream = self._scan(preprocess(text), _formulalex.FORM_PAIRS)
        if not unfiltered:
            stream = apply_filters(stream, self.filters, self)
        return stream

    def _scan(self, text: str, form: int) -> Scanner:
        try:
            return Scanner(encoding=self._encoding, **self._keywords)._set_text(
                text, None, _TYPES_BY_CODE, form
            )
        except ValueError:
            if self._encoding != "gbk":
                raise
            return Scanner(**self._keywords)._set_text(text, None, _TYPES_BY_CODE, form)


_UNPROCESSED = FormulaLexer.get_tokens_unprocessed
