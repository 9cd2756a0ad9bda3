# SPDX-License-Identifier: MIT
"""The Python package against what a Python user would otherwise write.

Over a 4 MB mixed corpus (indicator formulas with Chinese names, strings
and comments, a few invalid tokens), in one run, interleaved:

- formulalex.tokenize() (Tokens, each one's code, start and end read) and
  formulalex.tokenize_spans() ((code, start, end) tuples, unpacked) against
  fast_tokenize below, the same rules as one compiled alternation of
  Python's re, run by finditer and told apart by m.lastindex, yielding
  (code, start, end) tuples that the consumer unpacks; then both again with
  each token's text read (Token.text; text[start:end] of a tuple);
- formulalex.tokenize_arrays() against fast_arrays, fast_tokenize's tokens
  appended to the same three arrays;
- formulalex.pygments.FormulaLexer against a Pygments RegexLexer of the same
  rules (FormulaRegexLexer below), through get_tokens_unprocessed() and
  through get_tokens() (what highlight() reads), each item's text read;

all in tokens per second, each peer proved first to give the same tokens on
the corpus (as is re_tokenize, a plain loop of re matches that gives
tokenize()'s five fields, with them).  Then the peak memory of a process
that tokenizes the 4 MB text, as its peak resident set above that of the
process holding the text alone.

    build/python/venv/bin/python bench/python_tokenize.py [--rounds N]

(any Python with formulalex and Pygments installed; sh tests/stages/30-python.sh
makes build/python/venv).  The peers are written for this benchmark only.
"""
import argparse
import random
import re
import statistics
import subprocess
import sys
import time
from array import array

from pygments.lexer import RegexLexer
from pygments.token import Comment, Generic, Keyword, Number, Operator, String, Whitespace

import formulalex
from formulalex.pygments import FormulaLexer

CORPUS_BYTES = 4 << 20

# ---- The corpus ---------------------------------------------------------------

NAMES = ["MA5", "MA10", "短期", "长期", "均线", "DIF", "DEA", "K", "D", "J", "RSV", "买点", "X1"]
CALLS = ["MA", "EMA", "SMA", "REF", "HHV", "LLV", "CROSS", "SUM", "IF", "ABS", "MAX", "COUNT"]
VALUES = ["CLOSE", "OPEN", "HIGH", "LOW", "VOL", "C", "O", "H", "L"]
STYLES = [
    "COLORRED",
    "COLORGREEN",
    "COLORYELLOW",
    "COLORFF9900",
    "COLOR00FFFF",
    "LINETHICK2",
    "DOTLINE",
    "STICK",
    "NODRAW",
    "COLORSTICK",
]


def _expression(rng, depth=0):
    roll = rng.random()
    if depth > 2 or roll < 0.35:
        return rng.choice(VALUES + NAMES + [str(rng.randrange(1, 250)), "%.2f" % rng.random()])
    if roll < 0.75:
        args = ",".join(_expression(rng, depth + 1) for _ in range(rng.randrange(1, 4)))
        return f"{rng.choice(CALLS)}({args})"
    # In this order, as the random numbers are drawn: left, operator, right.
    left = _expression(rng, depth + 1)
    operator = rng.choice(["+", "-", "*", "/", ">", "<=", "<>", " AND "])
    return f"{left}{operator}{_expression(rng, depth + 1)}"


def _line(rng):
    roll = rng.random()
    name = rng.choice(NAMES)
    if roll < 0.45:
        line = f"{name}:={_expression(rng)};"
    elif roll < 0.7:
        line = f"{name}:{_expression(rng)},{rng.choice(STYLES)},{rng.choice(STYLES)};"
    elif roll < 0.8:
        line = f"DRAWTEXT(CROSS({name},{rng.choice(NAMES)}),LOW*0.98,'买入 {name}'),COLORRED;"
    elif roll < 0.9:
        line = f"{{ {name}: 说明 of the line, {rng.randrange(100)} bars }}"
    elif roll < 0.97:
        line = f"{name}:={_expression(rng)}; // 注释 {rng.randrange(1000)}"
    else:  # the usual mistakes: a number run into letters, a stray mark, an open string
        line = rng.choice([f"X:=5DAYS+{name};", f"Y:={name}@2;", "DRAWTEXT(C>O,L,'open),COLORRED;"])
    return line + "\n"


def corpus():
    rng = random.Random(23)
    lines, size = [], 0
    while size < CORPUS_BYTES:
        line = _line(rng)
        lines.append(line)
        size += len(line.encode("utf-8"))
    return "".join(lines)


# ---- A tokenizer of the same rules on Python's re ----------------------------

KEYWORDS1 = frozenset(formulalex._shipped("keywords1").decode().upper().split())
KEYWORDS2 = frozenset(formulalex._shipped("keywords2").decode().upper().split()) - KEYWORDS1
FIXED = {"DRAWTEXT": 11}
FIXED.update(
    dict.fromkeys(
        "COLORRED COLORBLUE COLORGREEN COLORCYAN COLORBLACK COLORMAGENTA COLORBROWN COLORLIGRAY "
        "COLORDARKGRAY COLORLIBLUE COLORLIGREEN COLORLICYAN COLORLIRED COLORLIMAGENTA COLORYELLOW "
        "COLORWHITE COLORGRAY".split(),
        3,
    )
)
FIXED.update(
    dict.fromkeys(
        "STICK VOLSTICK COLORSTICK CIRCLEDOT LINESTICK CROSSDOT POINTDOT NODRAW "
        "DOTLINE COLOR3D".split(),
        6,
    )
)
RGB = re.compile(r"COLOR[0-9A-F]{6}\Z")
THICK = re.compile(r"LINETHICK[1-9]\Z")
NAMES_OF = [row[1] for row in formulalex._ROWS]

NAME_CHAR = r"A-Za-z_\u0080-\uffff"
INITIAL = re.compile(
    "|".join(
        [
            rf"(?P<name>[{NAME_CHAR}][{NAME_CHAR}0-9]*)",
            rf"(?P<hex>0[xX][0-9A-Fa-f]+(?![{NAME_CHAR}0-9]))",
            rf"(?P<invalid>\d{{1,20}}[{NAME_CHAR}][{NAME_CHAR}0-9]*)",
            r"(?P<number>\d*\.\d+|\d+\.?)",
            r"(?P<quote>['\"])",
            r"(?P<brace>\{)",
            r"(?P<line_comment>//[^\n]*)",
            r"(?P<operator><=|>=|<>|&&|\|\||==|!=|:=|[=:<>;,().!\-+*/%])",
            r"(?P<mark>##|[$#])",
            r"(?P<space>[ \t\r])",
            r"(?P<newline>\n)",
            r"(?P<other>.)",
        ]
    ),
    re.DOTALL,
)
IN_STRING = re.compile(r"(?P<text>[^'\"\n]+)|(?P<eol>\n)|(?P<end>['\"])")
IN_COMMENT = re.compile(r"(?P<text>[^}]+)|(?P<end>\})")
CODES = {
    "hex": 7,
    "number": 7,
    "operator": 8,
    "line_comment": 9,
    "mark": 11,
    "space": 15,
    "newline": 16,
    "invalid": 17,
    "other": 17,
}


def name_code(word):
    upper = word.upper()
    code = FIXED.get(upper)
    if code is not None:
        return code
    if RGB.match(upper):
        return 4
    if THICK.match(upper):
        return 5
    return 2 if upper in KEYWORDS1 else 11 if upper in KEYWORDS2 else 1


def re_tokenize(text):
    """(code, name, start, end, text) for each token, as tokenize() gives."""
    pos, end, state = 0, len(text), INITIAL
    while pos < end:
        match = state.match(text, pos)
        kind, stop = match.lastgroup, match.end()
        value = match.group()
        if state is INITIAL:
            if kind == "name":
                code = name_code(value)
            elif kind == "quote":
                code, state = 12, IN_STRING
            elif kind == "brace":
                code, state = 9, IN_COMMENT
            else:
                code = CODES[kind]
        elif state is IN_STRING:
            code = 12 if kind == "text" else 14 if kind == "eol" else 13
            if kind != "text":
                state = INITIAL
        else:
            code = 9 if kind == "text" else 10
            if kind == "end":
                state = INITIAL
        yield code, NAMES_OF[code], pos, stop, value
        pos = stop


# ---- The same rules as one compiled alternation, written for speed ------------

# One pattern for the whole text: a string or a brace comment is one match,
# its pieces (the quote, the text, the closing quote or the line feed that
# ends it) its inner groups.  m.lastindex tells the alternative: each group
# of one token closes last in its match, and the string and the comment are
# outer groups that close after their pieces.
FAST = re.compile(
    "|".join(
        [
            rf"([{NAME_CHAR}][{NAME_CHAR}0-9]*)",  # 1 name
            rf"(0[xX][0-9A-Fa-f]+(?![{NAME_CHAR}0-9]))",  # 2 hex
            rf"(\d{{1,20}}[{NAME_CHAR}][{NAME_CHAR}0-9]*)",  # 3 invalid
            r"(\d*\.\d+|\d+\.?)",  # 4 number
            r"((['\"])([^'\"\n]+)?(?:(['\"])|(\n))?)",  # 5 string: 6 quote, 7 text, 8 end, 9 eol
            r"((\{)([^}]+)?(\})?)",  # 10 comment: 11 brace, 12 text, 13 end
            r"(//[^\n]*)",  # 14 line comment
            r"(<=|>=|<>|&&|\|\||==|!=|:=|[=:<>;,().!\-+*/%])",  # 15 operator
            r"(##|[$#])",  # 16 mark
            r"([ \t\r])",  # 17 space
            r"(\n)",  # 18 newline
            r"(.)",  # 19 other
        ]
    ),
    re.DOTALL,
)
GROUP_CODES = [0, 0, 7, 17, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 8, 11, 15, 16, 17]
STRING, COMMENT = 5, 10


def fast_tokenize(text):
    """(code, start, end) for each token, as tokenize_spans() gives."""
    words = {}  # each name's code, found once
    for match in FAST.finditer(text):
        group = match.lastindex
        code = GROUP_CODES[group]
        if code:
            start, end = match.span()
            yield code, start, end
        elif group == 1:
            word = match.group()
            code = words.get(word)
            if code is None:
                code = words[word] = name_code(word)
            start, end = match.span()
            yield code, start, end
        elif group == STRING:
            start, end = match.span(6)
            yield 12, start, end
            if match.start(7) >= 0:
                start, end = match.span(7)
                yield 12, start, end
            if match.start(8) >= 0:
                start, end = match.span(8)
                yield 13, start, end
            elif match.start(9) >= 0:
                start, end = match.span(9)
                yield 14, start, end
        else:
            start, end = match.span(11)
            yield 9, start, end
            if match.start(12) >= 0:
                start, end = match.span(12)
                yield 9, start, end
            if match.start(13) >= 0:
                start, end = match.span(13)
                yield 10, start, end


def fast_arrays(text):
    """fast_tokenize()'s tokens as tokenize_arrays() gives them: three
    arrays, appended to as the tokens come."""
    codes, starts, ends = array("B"), array("Q"), array("Q")
    add_code, add_start, add_end = codes.append, starts.append, ends.append
    for code, start, end in fast_tokenize(text):
        add_code(code)
        add_start(start)
        add_end(end)
    return codes, starts, ends


# ---- A Pygments RegexLexer of the same rules ------------------------------------


def _name_callback(lexer, match):
    yield match.start(), PYGMENTS_TYPES[name_code(match.group())], match.group()


from formulalex.pygments import TOKEN_TYPES  # noqa: E402

PYGMENTS_TYPES = [TOKEN_TYPES[code] for code in formulalex.TokenCode]


class FormulaRegexLexer(RegexLexer):
    name = "Formula (regex)"
    aliases = []
    flags = re.DOTALL
    tokens = {
        "root": [
            (rf"[{NAME_CHAR}][{NAME_CHAR}0-9]*", _name_callback),
            (rf"0[xX][0-9A-Fa-f]+(?![{NAME_CHAR}0-9])", Number),
            (rf"\d{{1,20}}[{NAME_CHAR}][{NAME_CHAR}0-9]*", Generic.Error),
            (r"\d*\.\d+|\d+\.?", Number),
            (r"['\"]", String, "string"),
            (r"\{", Comment, "comment"),
            (r"//[^\n]*", Comment),
            (r"<=|>=|<>|&&|\|\||==|!=|:=|[=:<>;,().!\-+*/%]", Operator),
            (r"##|[$#]", Keyword),
            (r"[ \t\r]", Whitespace),
            (r"\n", Whitespace),
            (r".", Generic.Error),
        ],
        "string": [
            (r"[^'\"\n]+", String),
            (r"\n", Generic.Error, "#pop"),
            (r"['\"]", String, "#pop"),
        ],
        "comment": [
            (r"[^}]+", Comment),
            (r"\}", Comment, "#pop"),
        ],
    }


# ---- Measuring -----------------------------------------------------------------


def prove_same_tokens(text):
    ours = [tuple(token) for token in formulalex.tokenize(text)]
    theirs = list(re_tokenize(text))
    assert ours == theirs, "re_tokenize differs from formulalex.tokenize"
    spans = [(code, start, end) for code, _, start, end, _ in theirs]
    assert list(fast_tokenize(text)) == spans, "fast_tokenize differs from formulalex.tokenize"
    assert list(formulalex.tokenize_spans(text)) == spans, "tokenize_spans differs from tokenize"
    assert formulalex.tokenize_arrays(text) == fast_arrays(text), "tokenize_arrays differs"
    lexer, regex_lexer = FormulaLexer(), FormulaRegexLexer()
    ours = list(lexer.get_tokens_unprocessed(text))
    theirs = list(regex_lexer.get_tokens_unprocessed(text))
    assert ours == theirs, "FormulaRegexLexer differs from FormulaLexer"
    ours = list(lexer.get_tokens(text))
    assert ours == list(regex_lexer.get_tokens(text))
    kinds = {token[0] for token in re_tokenize(text)}
    return len(ours), len(list(formulalex.tokenize(text))), kinds


def read_tokens(tokens):
    """Counts the Tokens, reading each one's code, start and end."""
    count = 0
    for token in tokens:
        token.code, token.start, token.end
        count += 1
    return count


def read_spans(spans):
    """Counts the (code, start, end) tuples, unpacking each."""
    count = 0
    for code, start, end in spans:
        count += 1
    return count


def read_tokens_texts(tokens):
    """read_tokens(), and each token's text."""
    count = 0
    for token in tokens:
        token.code, token.start, token.end, token.text
        count += 1
    return count


def read_spans_texts(spans, text):
    """read_spans(), and each token's text cut from the text."""
    count = 0
    for code, start, end in spans:
        text[start:end]
        count += 1
    return count


def read_arrays(arrays):
    """Counts the tokens of three arrays (what a user of them reads first:
    the arrays themselves)."""
    codes, starts, ends = arrays
    assert len(codes) == len(starts) == len(ends)
    return len(codes)


def drain_texts(iterable):
    """Counts the tokens, reading each one's text (the last item of a token,
    a Pygments triple or pair)."""
    count = 0
    for item in iterable:
        item[-1]
        count += 1
    return count


def timed(function):
    start = time.perf_counter()
    count = function()
    return count, time.perf_counter() - start


def _resident_kib(field):
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(f"no {field} in /proc/self/status")


def memory_child(mode):
    """Run in a process of its own: the resident set (KiB) holding the text,
    and the peak while it is scanned (the peak is reset to the resident set
    first, through /proc/self/clear_refs)."""
    text = corpus()
    with open("/proc/self/clear_refs", "w") as clear:
        clear.write("5")
    before = _resident_kib("VmHWM")
    if mode == "iterate":
        drain_texts(formulalex.tokenize(text))
    elif mode == "list":
        len(list(formulalex.tokenize(text)))  # every token held at once
    elif mode == "re-list":
        len(list(re_tokenize(text)))
    print(before, _resident_kib("VmHWM"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--memory-child", help=argparse.SUPPRESS)
    options = parser.parse_args()
    if options.memory_child:
        memory_child(options.memory_child)
        return
    text = corpus()
    size = len(text.encode("utf-8"))
    highlight_tokens, tokens, kinds = prove_same_tokens(text)
    print(
        f"corpus: {size} bytes, {len(text)} characters, {tokens} tokens "
        f"({highlight_tokens} for get_tokens), {len(kinds)} token codes"
    )
    print("the peers give the same tokens as formulalex on the corpus")
    lexer, regex_lexer = FormulaLexer(), FormulaRegexLexer()
    runs = {
        "formulalex.tokenize": lambda: read_tokens(formulalex.tokenize(text)),
        "formulalex.tokenize_spans": lambda: read_spans(formulalex.tokenize_spans(text)),
        "fast_tokenize": lambda: read_spans(fast_tokenize(text)),
        "formulalex.tokenize, reading each text": lambda: read_tokens_texts(
            formulalex.tokenize(text)
        ),
        "formulalex.tokenize_spans, reading each text": lambda: read_spans_texts(
            formulalex.tokenize_spans(text), text
        ),
        "fast_tokenize, reading each text": lambda: read_spans_texts(fast_tokenize(text), text),
        "formulalex.tokenize_arrays": lambda: read_arrays(formulalex.tokenize_arrays(text)),
        "fast_arrays": lambda: read_arrays(fast_arrays(text)),
        "FormulaLexer.get_tokens_unprocessed": lambda: drain_texts(
            lexer.get_tokens_unprocessed(text)
        ),
        "FormulaRegexLexer.get_tokens_unprocessed": lambda: drain_texts(
            regex_lexer.get_tokens_unprocessed(text)
        ),
        "FormulaLexer.get_tokens": lambda: drain_texts(lexer.get_tokens(text)),
        "FormulaRegexLexer.get_tokens": lambda: drain_texts(regex_lexer.get_tokens(text)),
    }
    rates = {name: [] for name in runs}
    for _ in range(options.rounds):
        for name, run in runs.items():
            count, seconds = timed(run)
            rates[name].append(count / seconds)
    median = {name: statistics.median(values) for name, values in rates.items()}
    print(f"\nmedians of {options.rounds} interleaved rounds, Python {sys.version.split()[0]}:\n")
    print("| run | tokens/s | ratio |")
    print("|---|---:|---:|")
    for ours, theirs in (
        ("formulalex.tokenize", "fast_tokenize"),
        ("formulalex.tokenize_spans", "fast_tokenize"),
        ("formulalex.tokenize, reading each text", "fast_tokenize, reading each text"),
        ("formulalex.tokenize_spans, reading each text", "fast_tokenize, reading each text"),
        ("formulalex.tokenize_arrays", "fast_arrays"),
        ("FormulaLexer.get_tokens_unprocessed", "FormulaRegexLexer.get_tokens_unprocessed"),
        ("FormulaLexer.get_tokens", "FormulaRegexLexer.get_tokens"),
    ):
        print(f"| {ours} | {median[ours]:,.0f} | {median[ours] / median[theirs]:.1f}x |")
    for theirs in (
        "fast_tokenize",
        "fast_tokenize, reading each text",
        "fast_arrays",
        "FormulaRegexLexer.get_tokens_unprocessed",
        "FormulaRegexLexer.get_tokens",
    ):
        print(f"| {theirs} | {median[theirs]:,.0f} | 1.0x |")
    print(
        f"\npeak resident set for the {size}-byte text (MiB above the process holding the text):\n"
    )
    print("| scan | text alone | peak | above |")
    print("|---|---:|---:|---:|")
    for mode, what in (
        ("iterate", "`for token in tokenize(text)`, each text read"),
        ("list", "`list(tokenize(text))`"),
        ("re-list", "`list(re_tokenize(text))`"),
    ):
        out = subprocess.run(
            [sys.executable, __file__, "--memory-child", mode],
            capture_output=True,
            text=True,
            check=True,
        ).stdout.split()
        before, after = int(out[0]) / 1024, int(out[1]) / 1024
        print(f"| {what} | {before:.1f} MiB | {after:.1f} MiB | {after - before:.1f} MiB |")


if __name__ == "__main__":
    main()
