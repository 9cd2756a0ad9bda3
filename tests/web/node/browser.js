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

// Chromium as every browser test starts it: its sandbox refuses to run as
// root, so only root goes without it.
export function launchChromium() {
  return puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: process.getuid?.() === 0 ? ['--no-sandbox'] : [],
  });
}

// Opens `file` of the built demo in a `height`-pixel-high window and waits
// for window[global]; the browser closes after the test `t`.
export async function openDemo(t, file, global, height) {
  assert.ok(demo, 'FORMULALEX_WEB_DEMO names the built demo');
  const browser = await launchChromium();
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
// unit (`fallback` where none is), as an editor's DOM should show it.  The
// tokens tile the text: each unit is under one token (an empty token is
// under none).
export function unitLines(text, tokens, valueOf, fallback) {
  const units = new Array(text.length).fill(fallback);
  for (const t of tokens) for (let u = t.from; u < t.to; ++u) units[u] = valueOf(t);
  const lines = [];
  let at = 0;
  for (const line of text.split('\n')) {
    lines.push(units.slice(at, at + line.length));
    at += line.length + 1;
  }
  return lines;
}

const rgb = (hex) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(', ')})`;
const NO_BACKGROUND = 'rgba(0, 0, 0, 0)';

// A row of the token table in `scheme` ("light", "dark") as the browser
// computes a span's style: colour, background, weight and slant.
export function rowLook(row, scheme) {
  const background = scheme === 'dark' ? row.darkBackground : row.lightBackground;
  const font = row.font.split(' ');
  return {
    color: rgb(scheme === 'dark' ? row.dark : row.light),
    backgroundColor: background ? rgb(background) : NO_BACKGROUND,
    fontWeight: font.includes('bold') ? '700' : '400',
    fontStyle: font.includes('italic') ? 'italic' : 'normal',
  };
}

export { rgb };

// A text with a token of every code that shows (all but TOKEN_END; the
// line feeds of TOKEN_NEWLINE and TOKEN_STRING_EOL are no characters of a
// line).
export const EVERY_KIND =
  "A:=MA(C,5)+0x1F;{c}'s'\"e\nCOLORRED COLORFF00FF LINETHICK2 STICK DRAWTEXT @";
