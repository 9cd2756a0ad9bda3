# SPDX-License-Identifier: MIT
"""The Python package against what a Python user would otherwise write.

Over a 4 MB mixed corpus (indicator formulas with Chinese names, strings
and comments, a few invalid tokens), in one run, interleaved:

- formulalex.tokenize() against a tokenizer of the same rules on Python's
  re module (re_tokenize below), in tokens per second, iterating and
  iterating with each token's text read (a Token cuts its text from the
  text scanned when it is first read; re_tokenize cuts every one);
- formulalex.pygments.FormulaLexer against a Pygments RegexLexer of the same
  rules (FormulaRegexLexer below), through get_tokens_unprocessed() and
  through get_tokens() (what highlight() reads), in tokens per second;

each peer proved first to give the same tokens on the corpus.  Then the
peak memory of a process that tokenizes the 4 MB text, as its peak resident
set above that of the process holding the text alone.

    build/python/venv/bin/python bench/python_tokenize.py [--rounds N]

(any Python with formulalex and Pygments installed; sh tests/stages/30-python.sh
makes build/python/venv).  The two peers are written for this benchmark only.
"""
import argparse
import random
import re
import statistics
import subprocess
import sys
import time

from pygments.lexer import RegexLexer
from pygments.token import Comment, Generic, Keyword, Number, Operator, String, Whitespace

import formulalex
from formulalex.pygments import FormulaLexer

CORPUS_BYTES = 4 << 20

# ---- The corpus ---------------------------------------------------------------

NAMES = ["MA5", "MA10", "短期", "长期", "均线", "DIF", "DEA", "K", "D", "J", "RSV", "买点", "X1"]
CALLS = ["MA", "EMA", "SMA", "REF", "HHV", "LLV", "CROSS", "SUM", "IF", "ABS", "MAX", "COUNT"]
VALUES = ["CLOSE", "OPEN", "HIGH", "LOW", "VOL", "C", "O", "H", "L"]
STYLES = ["COLORRED", "COLORGREEN", "COLORYELLOW", "COLORFF9900", "COLOR00FFFF", "LINETHICK2",
          "DOTLINE", "STICK", "NODRAW", "COLORSTICK"]


def _expression(rng, depth=0):
    roll = rng.random()
    if depth > 2 or roll < 0.35:
        return rng.choice(VALUES + NAMES + [str(rng.randrange(1, 250)), "%.2f" % rng.random()])
    if roll < 0.75:
        args = ",".join(_expression(rng, depth + 1) for _ in range(rng.randrange(1, 4)))
        return f"{rng.choice(CALLS)}({args})"
    return f"{_expression(rng, depth + 1)}{rng.choice(['+', '-', '*', '/', '>', '<=', '<>', ' AND '])}{_expression(rng, depth + 1)}"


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
FIXED.update(dict.fromkeys(
    "COLORRED COLORBLUE COLORGREEN COLORCYAN COLORBLACK COLORMAGENTA COLORBROWN COLORLIGRAY "
    "COLORDARKGRAY COLORLIBLUE COLORLIGREEN COLORLICYAN COLORLIRED COLORLIMAGENTA COLORYELLOW "
    "COLORWHITE COLORGRAY".split(), 3))
FIXED.update(dict.fromkeys(
    "STICK VOLSTICK COLORSTICK CIRCLEDOT LINESTICK CROSSDOT POINTDOT NODRAW DOTLINE COLOR3D".split(), 6))
RGB = re.compile(r"COLOR[0-9A-F]{6}\Z")
THICK = re.compile(r"LINETHICK[1-9]\Z")
NAMES_OF = [row[1] for row in formulalex._ROWS]

NAME_CHAR = r"A-Za-z_\u0080-\uffff"
INITIAL = re.compile(
    "|".join([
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
    ]),
    re.DOTALL,
)
IN_STRING = re.compile(r"(?P<text>[^'\"\n]+)|(?P<eol>\n)|(?P<end>['\"])")
IN_COMMENT = re.compile(r"(?P<text>[^}]+)|(?P<end>\})")
CODES = {"hex": 7, "number": 7, "operator": 8, "line_comment": 9, "mark": 11, "space": 15, "newline": 16,
         "invalid": 17, "other": 17}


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
    lexer, regex_lexer = FormulaLexer(), FormulaRegexLexer()
    ours = list(lexer.get_tokens_unprocessed(text))
    theirs = list(regex_lexer.get_tokens_unprocessed(text))
    assert ours == theirs, "FormulaRegexLexer differs from FormulaLexer"
    ours = list(lexer.get_tokens(text))
    assert ours == list(regex_lexer.get_tokens(text))
    kinds = {token[0] for token in re_tokenize(text)}
    return len(ours), len(list(formulalex.tokenize(text))), kinds


def drain(iterable):
    """Counts the tokens."""
    count = 0
    for _ in iterable:
        count += 1
    return count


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
    print(f"corpus: {size} bytes, {len(text)} characters, {tokens} tokens "
          f"({highlight_tokens} for get_tokens), {len(kinds)} token codes")
    print("the peers give the same tokens as formulalex on the corpus")
    lexer, regex_lexer = FormulaLexer(), FormulaRegexLexer()
    runs = {
        "formulalex.tokenize": lambda: drain(formulalex.tokenize(text)),
        "re_tokenize": lambda: drain(re_tokenize(text)),
        "formulalex.tokenize, reading each text": lambda: drain_texts(formulalex.tokenize(text)),
        "re_tokenize, reading each text": lambda: drain_texts(re_tokenize(text)),
        "FormulaLexer.get_tokens_unprocessed": lambda: drain_texts(lexer.get_tokens_unprocessed(text)),
        "FormulaRegexLexer.get_tokens_unprocessed": lambda: drain_texts(regex_lexer.get_tokens_unprocessed(text)),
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
    for ours, theirs in (("formulalex.tokenize", "re_tokenize"),
                         ("formulalex.tokenize, reading each text", "re_tokenize, reading each text"),
                         ("FormulaLexer.get_tokens_unprocessed", "FormulaRegexLexer.get_tokens_unprocessed"),
                         ("FormulaLexer.get_tokens", "FormulaRegexLexer.get_tokens")):
        print(f"| {ours} | {median[ours]:,.0f} | {median[ours] / median[theirs]:.1f}x |")
        print(f"| {theirs} | {median[theirs]:,.0f} | 1.0x |")
    print(f"\npeak resident set for the {size}-byte text (MiB above the process holding the text):\n")
    print("| scan | text alone | peak | above |")
    print("|---|---:|---:|---:|")
    for mode, what in (("iterate", "`for token in tokenize(text)`, each text read"), ("list", "`list(tokenize(text))`"),
                       ("re-list", "`list(re_tokenize(text))`")):
        out = subprocess.run([sys.executable, __file__, "--memory-child", mode],
                             capture_output=True, text=True, check=True).stdout.split()
        before, after = int(out[0]) / 1024, int(out[1]) / 1024
        print(f"| {what} | {before:.1f} MiB | {after:.1f} MiB | {after - before:.1f} MiB |")


if __name__ == "__main__":
    main()
