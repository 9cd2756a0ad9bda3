# SPDX-License-Identifier: MIT
"""The Pygments lexer: found by name, alias and file name through the entry
point; its tokens tile the text and take the types of the one table; its
keyword options; pygmentize's HTML and terminal256 output of an example."""
import os
import re
import subprocess
import sys
import sysconfig

import pygments
import pygments.lexers
import pytest
from pygments.formatters import HtmlFormatter
from pygments.token import STANDARD_TYPES, Generic, Keyword, Name, Whitespace

import formulalex
from formulalex.pygments import TOKEN_TYPES, FormulaLexer
from conftest import corpus_texts, example_files

MA_CROSS = next(path for path in example_files() if path.name == "ma_cross.fml")


def test_found_through_the_entry_point():
    for found in (
        pygments.lexers.get_lexer_by_name("formula"),
        pygments.lexers.get_lexer_by_name("fml"),
        pygments.lexers.get_lexer_for_filename("ma_cross.fml"),
    ):
        assert isinstance(found, FormulaLexer)
        assert found.name == "Formula"


def test_the_table_gives_every_code_a_type():
    # Each code's type is the one its row of the library's table names
    # ("Name.Builtin" is Token.Name.Builtin, "Text.Whitespace" Whitespace),
    # a standard type of Pygments, so that it has its HTML class, and the
    # lexer gives it.
    assert set(TOKEN_TYPES) == set(formulalex.TokenCode)
    for code in formulalex.TokenCode:
        assert str(TOKEN_TYPES[code]).endswith("." + code.pygments_type), code
        assert TOKEN_TYPES[code] in STANDARD_TYPES, code
    assert TOKEN_TYPES[formulalex.TokenCode.SPACE] is Whitespace
    text = "{c} 'a\n 'b' MA X COLORRED COLOR00FF00 LINETHICK2 STICK 1 := DRAWTEXT // x\n@ 5A\t"
    codes = [t.code for t in formulalex.tokenize(text)]
    types = [t for _, t, _ in FormulaLexer().get_tokens_unprocessed(text)]
    assert len(set(codes)) == len(formulalex.TokenCode) - 1  # all but TOKEN_END
    assert types == [TOKEN_TYPES[code] for code in codes]
    assert TOKEN_TYPES[formulalex.TokenCode.KEYWORD1] is Name.Builtin
    # An invalid token is no failure of the lexer: Generic.Error, not Error.
    assert TOKEN_TYPES[formulalex.TokenCode.INVALID] is Generic.Error


def texts():
    yield MA_CROSS.read_text()
    for _, data, encoding in corpus_texts(seed=11, count=24):
        try:
            yield data.decode(encoding)
        except UnicodeDecodeError:
            pass


@pytest.mark.parametrize("text", list(texts()), ids=lambda t: str(len(t)))
def test_tokens_tile_the_text_and_follow_the_table(text):
    lexer = FormulaLexer()
    triples = list(lexer.get_tokens_unprocessed(text))
    assert "".join(value for _, _, value in triples) == text
    index = 0
    for start, _, value in triples:
        assert start == index and value
        index += len(value)
    # The same tokens as tokenize(), but for the empty ones, with the types
    # of the table.
    expected = [(t.start, TOKEN_TYPES[t.code], t.text) for t in formulalex.tokenize(text) if t.text]
    assert triples == expected
    # get_tokens() drops a byte-order mark first, as Pygments does for every lexer.
    plain = FormulaLexer(stripnl=False, ensurenl=False)
    expected = text.removeprefix("\ufeff").replace("\r\n", "\n").replace("\r", "\n")
    assert "".join(value for _, value in plain.get_tokens(text)) == expected


def test_keyword_options():
    text = "foo MA DRAWICON"
    default = [t for _, t, _ in FormulaLexer().get_tokens_unprocessed(text)]
    assert default[2] is Name.Builtin and default[4] is Keyword
    chosen = [
        t
        for _, t, _ in FormulaLexer(keywords1="FOO", keywords2=["ma"]).get_tokens_unprocessed(text)
    ]
    assert chosen[0] is Name.Builtin and chosen[2] is Keyword and chosen[4] is Name
    with pytest.raises(TypeError):
        FormulaLexer(keywords1=42)


def test_gbk_option_scans_the_gbk_bytes():
    # 均{x}: 均 is E5 9D 87 in UTF-8 (87 and { pair up: no comment) but D0 F9
    # in GBK (the comment opens).
    text = "均{x}"
    utf8 = [t for _, t, _ in FormulaLexer().get_tokens_unprocessed(text)]
    gbk = [t for _, t, _ in FormulaLexer(encoding="gbk").get_tokens_unprocessed(text)]
    assert utf8[0] is Name and "Comment" not in str(utf8)
    assert [str(t) for t in gbk] == [
        "Token.Name",
        "Token.Comment",
        "Token.Comment",
        "Token.Comment",
    ]
    # A character GBK cannot hold: scanned as UTF-8.
    assert (
        "".join(v for _, _, v in FormulaLexer(encoding="gbk").get_tokens_unprocessed("😀;")) == "😀;"
    )


def test_highlight_to_html_carries_the_classes():
    html = pygments.highlight(MA_CROSS.read_text(), FormulaLexer(), HtmlFormatter())
    for piece in (
        '<span class="nb">MA</span>',
        '<span class="kc">COLORRED</span>',
        '<span class="kp">LINETHICK2</span>',
        '<span class="mh">COLORFF9900</span>',
        '<span class="k">DRAWTEXT</span>',
        '<span class="c">{ Two moving averages',
    ):
        assert piece in html


def pygmentize_commands():
    """pygmentize as this environment runs it (python -m pygments), and
    Debian's /usr/bin/pygmentize given this environment's packages."""
    site = sysconfig.get_paths()["purelib"]
    yield pytest.param(
        [sys.executable, "-m", "pygments"], dict(os.environ), id="python -m pygments"
    )
    if os.path.exists("/usr/bin/pygmentize"):
        # A folder on PYTHONPATH has its .pth files left unread, so an
        # editable install is not found there.
        yield pytest.param(
            ["/usr/bin/pygmentize"],
            dict(os.environ, PYTHONPATH=site),
            id="pygmentize",
            marks=pytest.mark.installed,
        )


@pytest.mark.parametrize("command,environment", list(pygmentize_commands()))
def test_pygmentize_html_and_terminal256(command, environment):
    html = subprocess.run(
        [*command, "-l", "formula", "-f", "html", str(MA_CROSS)],
        capture_output=True,
        check=True,
        env=environment,
    ).stdout.decode()
    assert (
        '<span class="nb">CLOSE</span>' in html and '<span class="s">&#39;Buy&#39;</span>' in html
    )
    terminal = subprocess.run(
        [*command, "-l", "fml", "-f", "terminal256", str(MA_CROSS)],
        capture_output=True,
        check=True,
        env=environment,
    ).stdout.decode()
    assert "\x1b[38;5;" in terminal
    assert re.sub(r"\x1b\[[0-9;]*m", "", terminal) == MA_CROSS.read_text()


def test_a_text_is_lexed_whole():
    # The lexer scans each text as a whole one: a byte-order mark at its
    # start (left there by get_tokens_unprocessed) is blank, no part of a name.
    triples = list(FormulaLexer().get_tokens_unprocessed("\ufeffMA"))
    assert triples == [
        (0, TOKEN_TYPES[formulalex.TokenCode.SPACE], "\ufeff"),
        (1, Name.Builtin, "MA"),
    ]
