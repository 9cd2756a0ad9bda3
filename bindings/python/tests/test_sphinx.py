# SPDX-License-Identifier: MIT
"""A tiny Sphinx project with a code-block:: formula: Sphinx finds the lexer
through Pygments' entry point, highlights the block with no warning (an
invalid token in it too), and the page's HTML carries the token classes."""
import subprocess
import sys

PAGE = """\
Moving averages
===============

.. code-block:: formula

   MA5:=MA(CLOSE,5); {five days}
   DRAWTEXT(CROSS(MA5,MA10),LOW,'Buy'),COLORRED,LINETHICK2;
   X:=5DAYS;
"""


def test_code_block_formula_is_highlighted(tmp_path):
    source = tmp_path / "source"
    source.mkdir()
    (source / "conf.py").write_text('project = "formulas"\nhighlight_language = "none"\n')
    (source / "index.rst").write_text(PAGE)
    out = tmp_path / "html"
    # -W: a lexer that Sphinx cannot find or that fails is a warning, and so an error.
    done = subprocess.run(
        [
            sys.executable,
            "-m",
            "sphinx",
            "-b",
            "html",
            "-W",
            "-q",
            "-E",
            "-d",
            str(tmp_path / "doctrees"),
            str(source),
            str(out),
        ],
        capture_output=True,
        text=True,
    )
    assert done.returncode == 0, done.stderr
    html = (out / "index.html").read_text()
    for piece in (
        '<div class="highlight-formula notranslate">',
        '<span class="n">MA5</span><span class="o">:=</span><span class="nb">MA</span>',
        '<span class="c">{five days}</span>',
        '<span class="k">DRAWTEXT</span>',
        '<span class="s">&#39;Buy&#39;</span>',
        '<span class="kc">COLORRED</span>',
        '<span class="kp">LINETHICK2</span>',
        '<span class="gr">5DAYS</span>',
    ):
        assert piece in html, piece
