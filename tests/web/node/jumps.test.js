// SPDX-License-Identifier: MIT
// The demo page's CodeMirror editor after far jumps into long documents:
// CodeMirror's parse skips what lies far before the viewport, and the lines
// it then draws must still carry the classes of the library's tokens of
// the whole text.  A brace comment of 12,000 lines seen from its inside,
// edited there and above, seen again once the parse has caught up; and
// seeded random jumps into a megabyte of the examples' formulas, some of
// them commented out.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import test from 'node:test';

import { openDemo, unitLines } from './browser.js';
import { examplesDir, pkg, random } from './support.js';

const fl = await pkg.load();
const { tokenTable } = pkg;

// Per line of the text, the fl- class of each UTF-16 unit, from the
// library's tokens of the whole text.
const classLines = (text) =>
  unitLines(text, fl.tokenize(text), (t) => tokenTable[t.code].cssClass, '');

// The lines the editor shows: their numbers, the fl- class of each UTF-16
// unit's span ('' for none), and whether the line lies in the viewport (the
// line of the cursor is drawn too when it lies outside, and CodeMirror
// leaves it unstyled when its parse skipped it).
const shownLines = (page) =>
  page.evaluate(() => {
    const { view } = window.formulalexDemo;
    const { from, to } = view.viewport;
    return [...document.querySelectorAll('.cm-content .cm-line')].map((line) => {
      const classes = [];
      const walker = document.createTreeWalker(line, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const span = node.parentElement.closest('[class*="fl-"]');
        const cls = span ? [...span.classList].find((c) => c.startsWith('fl-')) : '';
        for (let i = 0; i < node.data.length; ++i) classes.push(cls);
      }
      const start = view.state.doc.lineAt(view.posAtDOM(line, 0));
      return { number: start.number, classes, inView: start.from >= from && start.from <= to };
    });
  });

// The first line shown whose classes are not the library's, or null: a
// line in the viewport has every unit's class, one outside it none but
// the library's.
function wrongLine(lines, want) {
  for (const { number, classes, inView } of lines) {
    const right = want[number - 1];
    if (
      inView
        ? JSON.stringify(classes) !== JSON.stringify(right)
        : classes.some((c, i) => c !== '' && c !== right[i])
    )
      return {
        number,
        inView,
        shown: [...new Set(classes)].join(' '),
        want: [...new Set(right)].join(' '),
      };
  }
  return null;
}

// Waits (generously: CodeMirror parses in idle time) until the editor
// shows line `target` and every line it shows carries the classes `want`
// gives; fails with the first wrong line when it never does.
async function drawnRight(page, want, target, what) {
  let lines = [];
  for (let i = 0; i < 400; ++i) {
    lines = await shownLines(page);
    if (lines.some((l) => l.number === target && l.inView) && wrongLine(lines, want) === null)
      return;
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
  assert.ok(
    lines.some((l) => l.number === target && l.inView),
    `${what}: line ${target} is in view`,
  );
  assert.deepEqual(wrongLine(lines, want), null, what);
}

const setDoc = (page, text) =>
  page.evaluate((insert) => {
    const { view } = window.formulalexDemo;
    view.dispatch({
      changes: { from: 0, to: view.state.doc.length, insert },
      selection: { anchor: 0 },
    });
  }, text);

const docText = (page) => page.evaluate(() => window.formulalexDemo.view.state.doc.toString());
const change = (page, changes) =>
  page.evaluate((c) => window.formulalexDemo.view.dispatch({ changes: c }), changes);

// Scrolls the editor at once to `fraction` of its height; the number of
// the line at its top.
const scrollTo = (page, fraction) =>
  page.evaluate((f) => {
    const { view } = window.formulalexDemo;
    const scroller = view.scrollDOM;
    scroller.scrollTop = f * (scroller.scrollHeight - scroller.clientHeight);
    return view.state.doc.lineAt(view.lineBlockAtHeight(scroller.scrollTop).from).number;
  }, fraction);

// Scrolls line `number` to the editor's top at once.
const jumpTo = (page, number) =>
  page.evaluate((n) => {
    const { view } = window.formulalexDemo;
    view.dispatch({
      effects: view.constructor.scrollIntoView(view.state.doc.line(n).from, { y: 'start' }),
    });
  }, number);

// What the editor shows once its idle parse has had time to run again.
async function settled(page, want, target, what) {
  await drawnRight(page, want, target, what);
  await new Promise((resolve) => setTimeout(resolve, 700));
  await drawnRight(page, want, target, `${what}, a moment later`);
}

const COMMENT_LINE = 'inside the comment MA CLOSE 5';
const LONG_COMMENT = `{\n${`${COMMENT_LINE}\n`.repeat(12000)}}`;

// A megabyte of the examples in a seeded order, one piece in eight
// commented out whole (its own braces taken out, so that the comment runs
// over all of its lines).
function examplesText(seed, size) {
  const next = random(seed);
  const pieces = readdirSync(examplesDir)
    .filter((name) => name.endsWith('.fml'))
    .sort()
    .map((name) => {
      const bytes = readFileSync(join(examplesDir, name));
      try {
        return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
      } catch {
        return new TextDecoder('gbk').decode(bytes);
      }
    });
  const parts = [];
  for (let length = 0; length < size; ) {
    const piece = pieces[next(pieces.length)];
    const part = next(8) === 0 ? `{ commented out:\n${piece.replace(/[{}]/g, '')}}\n` : piece;
    parts.push(part);
    length += part.length;
  }
  return parts.join('');
}

test('CodeMirror after far jumps into long documents', async (t) => {
  const { page, errors } = await openDemo(t, 'index.html', 'formulalexDemo', 800);

  await t.test('a brace comment of 12,000 lines, seen from its inside', async () => {
    await setDoc(page, LONG_COMMENT);
    let want = classLines(LONG_COMMENT);
    const comment = tokenTable[pkg.tokenCodes.COMMENT].cssClass;
    assert.deepEqual(
      new Set(want[9600]),
      new Set([comment]),
      'the library scans the line as comment',
    );
    const top = await scrollTo(page, 0.8);
    assert.ok(top > 9000 && top < 10500, `line ${top} at the top`);
    await settled(page, want, top, 'at 80 %');

    // Typed into a line on the screen, and the comment opened in front of
    // another text above: the lines shown follow.
    const at = await page.evaluate(
      (n) => window.formulalexDemo.view.state.doc.line(n).from + 7,
      top + 3,
    );
    await change(page, { from: at, insert: ' MA(' });
    want = classLines(await docText(page));
    await settled(page, want, top, 'typed into a line shown');
    await change(page, { from: 0, to: 1, insert: "A:='" });
    want = classLines(await docText(page));
    assert.ok(!want[top - 1].includes(comment), 'no comment any more');
    await settled(page, want, top, "the comment's brace taken away");
    await change(page, { from: 0, to: 4, insert: '{' });
    want = classLines(await docText(page));
    assert.deepEqual(new Set(want[top - 1]), new Set([comment]), 'a comment again');
    await settled(page, want, top, 'the brace put back');

    // Into what the parse skipped, to the start, and back once it has
    // parsed everything before.
    for (const fraction of [0.4, 0, 0.8, 1])
      await settled(page, want, await scrollTo(page, fraction), `at ${fraction * 100} %`);
  });

  await t.test('random jumps into a megabyte of formulas', async () => {
    const text = examplesText(20240607, 1 << 20);
    await setDoc(page, text);
    const want = classLines(text);
    const next = random(7);
    for (let jump = 0; jump < 400; ++jump) {
      const target = 1 + next(want.length);
      await jumpTo(page, target);
      await drawnRight(page, want, target, `jump ${jump} to line ${target}`);
    }
  });

  assert.deepEqual(errors, []);
});
