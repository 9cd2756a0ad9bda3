// SPDX-License-Identifier: MIT
// The demo pages in Debian's Chromium, opened the one way both editor tests
// open them: headless, in light mode, the page's errors gathered, and the
// page's own global (its editor) waited for.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

export const demo = process.env.FORMULALEX_WEB_DEMO;
const chromium = process.env.FORMULALEX_CHROMIUM || '/usr/bin/chromium';

// Opens `file` of the built demo in a `height`-pixel-high window and waits
// for window[global]; the browser closes after the test `t`.
export async function openDemo(t, file, global, height) {
  assert.ok(demo, 'FORMULALEX_WEB_DEMO names the built demo');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args: ['--no-sandbox'] });
  t.after(() => browser.close());
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.setViewport({ width: 1000, height });
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
  await page.goto(pathToFileURL(join(demo, file)).href);
  await page.waitForFunction((name) => window[name], { timeout: 20000 }, global);
  return { page, errors };
}

// Per line of `text`, the value `valueOf` gives the token under each UTF-16
// unit (`fallback` where none is), as an editor's DOM should show it.  Where
// two tokens share a unit (a token that begins inside a character takes the
// character's range) the earlier one's value stands.
export function unitLines(text, tokens, valueOf, fallback) {
  const units = new Array(text.length).fill(fallback);
  for (const t of [...tokens].reverse()) for (let u = t.from; u < t.to; ++u) units[u] = valueOf(t);
  const lines = [];
  let at = 0;
  for (const line of text.split('\n')) {
    lines.push(units.slice(at, at + line.length));
    at += line.length + 1;
  }
  return lines;
}
