// SPDX-License-Identifier: MIT
// The Monaco page in Debian's Chromium: a formula typed key by key, each
// unit of every line shown in the colour of its token's class as the
// library scans the whole text, the markers where check() puts the
// problems, and the dark theme under an emulated prefers-color-scheme.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import test from 'node:test';

import { openDemo, unitLines } from './browser.js';
import { pkg } from './support.js';

const fl = await pkg.load();
const { colours } = await import(pathToFileURL(join(process.env.FORMULALEX_WEB_PACKAGE, 'colours.js')).href);

const FORMULA = ['{ note', 'over lines }', 'MYLINE:=MA(CLOSE,5)+0x1F;', '短期:=5DAYS@;', "DRAWTEXT(MYLINE>1,LOW,'买入'),COLORRED; // end", 'C:="open', 'X:=1;'].join('\n');

const rgb = (hex) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(', ')})`;

// Per line, the colour each UTF-16 unit should have in `scheme`.
function expectedColours(text, scheme) {
  const c = colours[scheme];
  return unitLines(text, fl.tokenize(text), (t) => rgb(c[pkg.tokenTable[t.code].className] ?? c.text), rgb(c.text));
}

// Per line of the editor (in line order), the colour of each unit's span.
const domColours = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll('.view-lines .view-line')]
      .sort((a, b) => parseFloat(a.style.top) - parseFloat(b.style.top))
      .map((line) => {
        const out = [];
        for (const span of line.querySelectorAll('span > span')) {
          const colour = getComputedStyle(span).color;
          for (let i = 0; i < span.textContent.length; ++i) out.push(colour);
        }
        return out;
      }),
  );

const value = (page) => page.evaluate(() => window.formulalexMonaco.editor.getModel().getValue(1));

// Monaco tokenizes and paints on frames of its own: waits until the page
// shows what is expected, or gives the last difference.
async function shows(page, text, scheme) {
  const want = expectedColours(text, scheme);
  let got;
  for (let i = 0; i < 100; ++i) {
    got = await domColours(page);
    if (JSON.stringify(got) === JSON.stringify(want)) return;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  assert.deepEqual(got, want, `colours of ${JSON.stringify(text.slice(-15))}`);
}

test('the Monaco page in Chromium', async (t) => {
  const { page, errors } = await openDemo(t, 'monaco.html', 'formulalexMonaco', 700);

  await t.test('the example is coloured by its tokens', async () => {
    await shows(page, await value(page), 'light');
  });

  await t.test('typed key by key, every unit has its token colour', async () => {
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
      return [before.length, before[before.length - 1].length + 1, p.message, `${p.line}:${p.column}`];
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
    for (let i = 0; i < 100 && JSON.stringify((got = await markers())) !== JSON.stringify(want); ++i)
      await new Promise((resolve) => setTimeout(resolve, 50));
    assert.deepEqual(got, want);
    await page.waitForSelector('.squiggly-error', { timeout: 10000 });
  });

  await t.test('the dark theme follows prefers-color-scheme', async () => {
    const background = () => page.evaluate(() => getComputedStyle(document.querySelector('.monaco-editor-background')).backgroundColor);
    assert.equal(await background(), rgb(colours.light.background));
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
    await shows(page, FORMULA, 'dark');
    assert.equal(await background(), rgb(colours.dark.background));
    if (process.env.FORMULALEX_WEB_WORK) await page.screenshot({ path: join(process.env.FORMULALEX_WEB_WORK, 'monaco-dark.png') });
  });

  assert.deepEqual(errors, []);
});
