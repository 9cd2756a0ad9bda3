// SPDX-License-Identifier: MIT
// The demo page in Debian's Chromium: a formula typed key by key, each
// token's span carrying its token's class as the library scans the text,
// a character split between tokens and the byte-order mark, lint markers
// where check() puts the problems, a comment folded, a completion
// accepted, hover text, and every row's colour, background and font from
// the style table, light and dark under an emulated prefers-color-scheme.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import test from 'node:test';

import { EVERY_KIND, openDemo, rowLook, unitLines } from './browser.js';
import { pkg } from './support.js';

// Where the pictures of the page go (docs/web-demo*.png are such pictures).
const shots = process.env.FORMULALEX_WEB_WORK;
const fl = await pkg.load();
const { tokenTable, tokenCodes } = pkg;

// Typed key by key: an open comment over lines, keywords, names defined,
// Chinese text, problems (an invalid token, an unknown byte, a string left
// open at the line's end), colours and a line comment.
const FORMULA = [
  '{ note',
  'over lines }',
  'MYLINE:=MA(CLOSE,5)+0x1F;',
  '短期:=5DAYS@;',
  "DRAWTEXT(MYLINE>1,LOW,'买入'),COLORRED,LINETHICK2; // end",
  'C:="open',
  'X:=1;',
].join('\n');

const frames = (page) =>
  page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

// Per line of the editor, the fl- class of each UTF-16 unit's span ('' for none).
function domClasses(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('.cm-content .cm-line')].map((line) => {
      const classes = [];
      const walker = document.createTreeWalker(line, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const span = node.parentElement.closest('[class*="fl-"]');
        const cls = span ? [...span.classList].find((c) => c.startsWith('fl-')) : '';
        for (let i = 0; i < node.data.length; ++i) classes.push(cls);
      }
      return classes;
    }),
  );
}

// The same from the library's tokens of the whole text.
function expectedClasses(text, lists) {
  return unitLines(text, fl.tokenize(text, lists), (t) => tokenTable[t.code].cssClass, '');
}

const docText = (page) => page.evaluate(() => window.formulalexDemo.view.state.doc.toString());
const setDoc = (page, text) =>
  page.evaluate((insert) => {
    const { view } = window.formulalexDemo;
    view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert } });
  }, text);

// Words typed into the page's keyword fields: {keywords1, keywords2}.
async function setKeywordFields(page, lists) {
  for (const [id, words] of Object.entries(lists))
    await page.evaluate(
      (field, value) => {
        const input = document.getElementById(field);
        input.value = value;
        input.dispatchEvent(new Event('input'));
      },
      id,
      words,
    );
}

// The computed look of the first span of each fl- class in the editor.
const domLooks = (page) =>
  page.evaluate(() => {
    const looks = {};
    for (const span of document.querySelectorAll('.cm-content [class*="fl-"]')) {
      const cls = [...span.classList].find((c) => c.startsWith('fl-'));
      if (cls in looks) continue;
      const style = getComputedStyle(span);
      looks[cls] = {
        color: style.color,
        backgroundColor: style.backgroundColor,
        fontWeight: style.fontWeight,
        fontStyle: style.fontStyle,
      };
    }
    const editor = getComputedStyle(document.querySelector('.cm-editor'));
    return { looks, editor: { color: editor.color, backgroundColor: editor.backgroundColor } };
  });

test('the demo page in Chromium', async (t) => {
  const { page, errors } = await openDemo(t, 'index.html', 'formulalexDemo', 800);

  await t.test('the example formula is highlighted by its tokens', async () => {
    await frames(page);
    const text = await docText(page);
    assert.match(text, /DRAWTEXT/);
    assert.deepEqual(await domClasses(page), expectedClasses(text));
  });

  await t.test('typed key by key, every span carries its token class', async () => {
    await page.click('.cm-content');
    await page.keyboard.down('Control');
    await page.keyboard.press('a');
    await page.keyboard.up('Control');
    await page.keyboard.press('Backspace');
    assert.equal(await docText(page), '');
    let steps = 0;
    for (const ch of FORMULA) {
      if (ch === '\n') {
        await page.keyboard.press('Escape'); // a completion list open would take the Enter
        await page.keyboard.press('Enter');
      } else {
        await page.keyboard.type(ch);
      }
      await frames(page);
      const text = await docText(page);
      assert.equal(text, FORMULA.slice(0, text.length), 'the editor holds what was typed');
      assert.deepEqual(
        await domClasses(page),
        expectedClasses(text),
        `after ${JSON.stringify(text.slice(-12))}`,
      );
      ++steps;
    }
    assert.equal(await docText(page), FORMULA);
    assert.ok(steps > 100);
  });

  await t.test('lint markers are where check() puts the problems', async () => {
    const problems = fl.check(FORMULA);
    assert.deepEqual(
      problems.map((p) => `${p.line}:${p.column}: ${p.message}`),
      [
        '4:5: invalid token "5DAYS"',
        '4:10: invalid token "@"',
        '6:4: unterminated string: the line feed ends it',
      ],
    );
    const want = problems.map((p) => {
      const before = FORMULA.slice(0, p.from).split('\n');
      return [before.length, before[before.length - 1].length + 1];
    });
    // The markers of the last check, with their messages: those of a text
    // typed before it may still be shown for a moment.
    const marks = () =>
      page.evaluate(() => {
        const { view } = window.formulalexDemo;
        return [...document.querySelectorAll('.cm-lintRange, .cm-lintPoint')].map((el) => {
          const pos = view.posAtDOM(el, 0);
          const line = view.state.doc.lineAt(pos);
          return [line.number, pos - line.from + 1];
        });
      });
    const diagnostics = () => page.evaluate(() => window.formulalexDemo.diagnostics());
    const sorted = (xs) => JSON.stringify([...xs].sort());
    const wantMessages = problems.map((p) => [p.from, p.message]);
    let got;
    let messages;
    for (let i = 0; i < 100; ++i) {
      got = await marks();
      messages = await diagnostics();
      if (sorted(got) === sorted(want) && sorted(messages) === sorted(wantMessages)) break;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    assert.deepEqual([...got].sort(), [...want].sort());
    assert.deepEqual([...messages].sort(), [...wantMessages].sort());
    // The tool's lines and columns (characters) name the same places.
    for (const [p, [line, column]] of problems.map((p, i) => [p, want[i]])) {
      assert.equal(p.line, line);
      assert.equal(p.column, [...FORMULA.split('\n')[line - 1].slice(0, column - 1)].length + 1);
    }
  });

  await t.test("the token table lists the library's tokens of the text", async () => {
    const want = fl
      .tokenize(FORMULA)
      .map((t) => [
        String(t.from),
        String(t.to),
        t.name,
        JSON.stringify(FORMULA.slice(t.from, t.to)),
      ]);
    const rows = () =>
      page.$$eval('#tokens tr', (trs) =>
        trs.map((tr) => [...tr.children].map((td) => td.textContent)),
      );
    let got;
    // The table follows a moment after typing stops.
    for (let i = 0; i < 100 && JSON.stringify((got = await rows())) !== JSON.stringify(want); ++i)
      await new Promise((resolve) => setTimeout(resolve, 50));
    assert.deepEqual(got, want);
    assert.equal(await page.$eval('#status', (e) => e.textContent), `${want.length} tokens`);
    if (shots) await page.screenshot({ path: join(shots, 'demo-light.png') });
  });

  await t.test('hover shows the token row', async () => {
    const box = await page.evaluate(() => {
      const span = document.querySelector('.fl-keyword1');
      const r = span.getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2, text: span.textContent };
    });
    await page.mouse.move(box.x, box.y);
    await page.waitForSelector('.cm-formulalex-hover', { timeout: 10000 });
    const hover = await page.$eval('.cm-formulalex-hover', (e) => e.textContent);
    assert.equal(hover, `TOKEN_KEYWORD1: ${pkg.tokenTable[2].description}`);
    await page.mouse.move(1, 1);
  });

  await t.test('a brace comment over lines folds', async () => {
    await page.evaluate(() => {
      const { view } = window.formulalexDemo;
      view.dispatch({ selection: { anchor: 2 } });
      view.focus();
    });
    await page.keyboard.down('Control');
    await page.keyboard.down('Shift');
    await page.keyboard.press('BracketLeft');
    await page.keyboard.up('Shift');
    await page.keyboard.up('Control');
    await page.waitForSelector('.cm-foldPlaceholder', { timeout: 5000 });
    const lines = await page.$$eval('.cm-content .cm-line', (ls) => ls.map((l) => l.textContent));
    assert.ok(lines[0].startsWith('{'), lines[0]);
    assert.ok(lines[0].endsWith('}'), lines[0]);
    assert.ok(
      !lines.some((l) => l.includes('over lines')),
      "the comment's second line is folded away",
    );
    assert.equal(lines[1], 'MYLINE:=MA(CLOSE,5)+0x1F;');
  });

  await t.test(
    'completion offers keywords and the names defined, and accepting one inserts it',
    async () => {
      const complete = async (typed, want) => {
        await page.evaluate(() => {
          const { view } = window.formulalexDemo;
          view.dispatch({ selection: { anchor: view.state.doc.length } });
          view.focus();
        });
        await page.keyboard.press('Enter');
        await page.keyboard.type(typed);
        await page.waitForFunction(
          (w) =>
            [...document.querySelectorAll('.cm-tooltip-autocomplete li[aria-selected]')].some(
              (li) => li.textContent.startsWith(w),
            ),
          { timeout: 10000 },
          want,
        );
        // The list takes no key in its first moments (interactionDelay).
        await new Promise((resolve) => setTimeout(resolve, 200));
        await page.keyboard.press('Enter');
        const text = await docText(page);
        assert.ok(text.endsWith(`\n${want}`), JSON.stringify(text.slice(-20)));
      };
      await complete('EXPM', 'EXPMA');
      await complete('MYL', 'MYLINE');
    },
  );

  await t.test('the keyword fields set the lists the editor scans with', async () => {
    // The comment folded above, open again (unfoldAll), so that every line shows.
    await page.evaluate(() => window.formulalexDemo.view.focus());
    await page.keyboard.down('Control');
    await page.keyboard.down('Alt');
    await page.keyboard.press('BracketRight');
    await page.keyboard.up('Alt');
    await page.keyboard.up('Control');
    await page.waitForFunction(() => !document.querySelector('.cm-foldPlaceholder'), {
      timeout: 5000,
    });
    const lists = { keywords1: 'MYLINE X', keywords2: 'LOW' };
    await setKeywordFields(page, lists);
    await frames(page);
    const text = await docText(page);
    const classes = await domClasses(page);
    assert.deepEqual(classes, expectedClasses(text, lists));
    assert.notDeepEqual(classes, expectedClasses(text));
    assert.ok(classes.flat().includes('fl-keyword1'));
  });

  await t.test(
    "every row has the style table's colour, background and font, light and dark",
    async () => {
      // The picture first: the formula typed, in dark colours.
      await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
      await frames(page);
      if (shots) await page.screenshot({ path: join(shots, 'demo-dark.png') });
      await setKeywordFields(page, {
        keywords1: pkg.defaultKeywords1,
        keywords2: pkg.defaultKeywords2,
      });
      await setDoc(page, EVERY_KIND);
      await frames(page);
      const shown = tokenTable.filter(
        (row) => ![tokenCodes.END, tokenCodes.NEWLINE, tokenCodes.STRING_EOL].includes(row.code),
      );
      for (const scheme of ['light', 'dark']) {
        await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
        await frames(page);
        const { looks, editor } = await domLooks(page);
        assert.deepEqual(
          Object.keys(looks).sort(),
          shown.map((row) => row.cssClass).sort(),
          'a span of every row',
        );
        for (const row of shown)
          assert.deepEqual(looks[row.cssClass], rowLook(row, scheme), `${row.name}, ${scheme}`);
        const end = rowLook(tokenTable[tokenCodes.END], scheme);
        assert.deepEqual(editor, { color: end.color, backgroundColor: end.backgroundColor });
      }
      await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
    },
  );

  await t.test('a character takes the colour of the token that holds its first byte', async () => {
    // é 中 as bytes C3A9 E4B8AD: a name of é and two bytes of 中, then an
    // invalid token of the last byte, which is empty: 中 is the name's.
    const text = 'X:=é中;';
    await setDoc(page, text);
    await frames(page);
    const [line] = await domClasses(page);
    const name = tokenTable[tokenCodes.NAME].cssClass;
    assert.deepEqual(line.slice(3), [name, name, tokenTable[tokenCodes.OPERATOR].cssClass]);
    assert.deepEqual([line], expectedClasses(text));
  });

  await t.test('a byte-order mark is a blank on the first line, text on a later one', async () => {
    const text = '\ufeffA:=1;\n\ufeffB;';
    await setDoc(page, text);
    await frames(page);
    const lines = await domClasses(page);
    assert.equal(lines[0][0], tokenTable[tokenCodes.SPACE].cssClass);
    assert.equal(lines[1][0], tokenTable[tokenCodes.NAME].cssClass);
    assert.deepEqual(lines, expectedClasses(text));
  });

  assert.deepEqual(errors, []);
});
