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
