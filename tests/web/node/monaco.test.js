// SPDX-License-Identifier: MIT
// The Monaco page in Debian's Chromium: a formula typed key by key, each
// unit of every line shown in the colour, background and font of its
// token's row as the library scans the whole text, a character split
// between tokens, the markers where check() puts the problems, and every
// row's look in the light and the dark theme under an emulated
// prefers-color-scheme.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import test from 'node:test';

import { EVERY_KIND, openDemo, rgb, rowLook, unitLines } from './browser.js';
import { pkg } from './support.js';

const fl = await pkg.load();
const { tokenTable, tokenCodes } = pkg;

const FORMULA = [
  '{ note',
  'over lines }',
  'MYLINE:=MA(CLOSE,5)+0x1F;',
  '短期:=5DAYS@;',
  "DRAWTEXT(MYLINE>1,LOW,'买入'),COLORRED; // end",
  'C:="open',
  'X:=1;',
].join('\n');

// Per line, the look each UTF-16 unit should have in `scheme`.
function expectedLooks(text, scheme) {
  const none = {
    ...rowLook(tokenTable[tokenCodes.END], scheme),
    backgroundColor: 'rgba(0, 0, 0, 0)',
  };
  return unitLines(text, fl.tokenize(text), (t) => rowLook(tokenTable[t.code], scheme), none);
}

// Per line of the editor (in line order), the look of each unit's span.
const domLooks = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll('.view-lines .view-line')]
      .sort((a, b) => parseFloat(a.style.top) - parseFloat(b.style.top))
      .map((line) => {
        const out = [];
        for (const span of line.querySelectorAll('span > span')) {
          const style = getComputedStyle(span);
          const look = {
            color: style.color,
            backgroundColor: style.backgroundColor,
            fontWeight: style.fontWeight,
            fontStyle: style.fontStyle,
          };
          for (let i = 0; i < span.textContent.length; ++i) out.push(look);
        }
        return out;
      }),
  );

const value = (page) => page.evaluate(() => window.formulalexMonaco.editor.getModel().getValue(1));

const setValue = (page, text) =>
  page.evaluate((v) => window.formulalexMonaco.editor.getModel().setValue(v), text);

// Monaco tokenizes and paints on frames of its own (the backgrounds a
// moment after a change): waits until the page shows what is expected, or
// gives the last difference.
async function shows(page, text, scheme) {
  const want = expectedLooks(text, scheme);
  let got;
  for (let i = 0; i < 100; ++i) {
    got = await domLooks(page);
    if (JSON.stringify(got) === JSON.stringify(want)) return;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  assert.deepEqual(got, want, `looks of ${JSON.stringify(text.slice(-15))}`);
}

test('the Monaco page in Chromium', async (t) => {
  const { page, errors } = await openDemo(t, 'monaco.html', 'formulalexMonaco', 700);

  await t.test('the example is coloured by its tokens', async () => {
    await shows(page, await value(page), 'light');
  });

  await t.test("typed key by key, every unit has its token's look", async () => {
    await page.click('.view-lines');
    await page.keyboard.down('Control');
    await page.keyboard.press('a');
    await page.keyboard.up('Control');
    await page.keyboard.press('Backspace');
    assert.equal(await value(page), '');
    for (const ch of FORMULA) {
      if (ch === '\n') await page.keyboard.press('Enter');
      else await page.keyboard.type(ch);
      const text = await value(page);
      assert.equal(text, FORMULA.slice(0, text.length), 'the editor holds what was typed');
      await shows(page, text, 'light');
    }
    assert.equal(await value(page), FORMULA);
  });

  await t.test('markers are where check() puts the problems', async () => {
    const problems = fl.check(FORMULA);
    assert.equal(problems.length, 3);
    const want = problems.map((p) => {
      const before = FORMULA.slice(0, p.from).split('\n');
      return [
        before.length,
        before[before.length - 1].length + 1,
        p.message,
        `${p.line}:${p.column}`,
      ];
    });
    // The markers of the last check: those of a text typed before it may
    // still be shown for a moment.
    const markers = () =>
      page.evaluate(() =>
        window.formulalexMonaco.monaco.editor
          .getModelMarkers({ owner: 'formulalex' })
          .map((m) => [m.startLineNumber, m.startColumn, m.message, m.code]),
      );
    let got;
    for (
      let i = 0;
      i < 100 && JSON.stringify((got = await markers())) !== JSON.stringify(want);
      ++i
    )
      await new Promise((resolve) => setTimeout(resolve, 50));
    assert.deepEqual(got, want);
    await page.waitForSelector('.squiggly-error', { timeout: 10000 });
  });

  await t.test('the dark theme follows prefers-color-scheme', async () => {
    const background = () =>
      page.evaluate(
        () => getComputedStyle(document.querySelector('.monaco-editor-background')).backgroundColor,
      );
    const end = tokenTable[tokenCodes.END];
    assert.equal(await background(), rgb(end.lightBackground));
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
    await shows(page, FORMULA, 'dark');
    assert.equal(await background(), rgb(end.darkBackground));
    if (process.env.FORMULALEX_WEB_WORK)
      await page.screenshot({ path: join(process.env.FORMULALEX_WEB_WORK, 'monaco-dark.png') });
  });

  await t.test(
    "every row has the style table's colour, background and font, light and dark",
    async () => {
      await setValue(page, EVERY_KIND);
      for (const scheme of ['light', 'dark']) {
        await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
        await shows(page, EVERY_KIND, scheme);
      }
      // The backgrounds are the decorations' and the style sheet's, under
      // each base theme.
      const painted = await page.$$eval(
        '.view-lines span.' + tokenTable[tokenCodes.INVALID].cssClass,
        (spans) => spans.map((s) => s.textContent),
      );
      assert.deepEqual(painted, ['@']);
    },
  );

  await t.test('a character takes the colour of the token that holds its first byte', async () => {
    // é 中 as bytes C3A9 E4B8AD: a name of é and two bytes of 中, then an
    // invalid token of the last byte, which is empty: 中 is the name's,
    // not shown as invalid.
    const text = 'X:=é中;';
    await setValue(page, text);
    await shows(page, text, 'dark');
    const [line] = await domLooks(page);
    assert.deepEqual(line[4], rowLook(tokenTable[tokenCodes.NAME], 'dark'));
    assert.notDeepEqual(line[4], rowLook(tokenTable[tokenCodes.INVALID], 'dark'));
  });

  assert.deepEqual(errors, []);
});
