// SPDX-License-Identifier: MIT
// How long a formula waits for its colours in VS Code: code-server in
// Chromium with the extension's Linux package, the time from the file's
// text shown to the first frame in which its lines are drawn in more than
// one colour (the colours come from the server's semantic tokens; the
// extension has no grammar of its own).  For each of RUNS fresh sessions:
// the first file opened (the extension and the server start), a second
// small file, and a file of about 1 MB.  Prints each case's times and
// their median.  After `sh tests/stages/35-vscode.sh`:
//   build/vscode/bin/node bench/vscode/first_colour.js [RUNS]
import { readFileSync, readdirSync, writeFileSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const checkout = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const vscode = process.env.FORMULALEX_VSCODE || join(checkout, 'build', 'vscode');
const { startVSCode, workDir } = await import(pathToFileURL(join(vscode, 'tests', 'harness.js')));
const runs = Number(process.argv[2] ?? 5);
const version = JSON.parse(
  readFileSync(join(checkout, 'editors', 'vscode', 'package.json'), 'utf8'),
).version;
const vsix = join(checkout, 'build', 'editors', 'vscode', `formulalex-linux-x64-${version}.vsix`);

// The files: two examples, and the examples over and over up to 1 MB.
const examples = join(checkout, 'examples');
const folder = join(workDir('first-colour'), 'folder');
mkdirSync(folder, { recursive: true });
const texts = readdirSync(examples)
  .filter((f) => f.endsWith('.fml') && !f.includes('gbk'))
  .sort()
  .map((f) => readFileSync(join(examples, f), 'utf8'));
writeFileSync(join(folder, 'first.fml'), texts[0]);
writeFileSync(join(folder, 'second.fml'), texts[1]);
let big = '';
for (let i = 0; big.length < 1 << 20; ++i) big += texts[i % texts.length];
writeFileSync(join(folder, 'big.fml'), big);

// Milliseconds from the file's text shown to its lines in two colours.
async function firstColour(vs, file) {
  await vs.openFile(file);
  const start = Date.now();
  await vs.page.waitForFunction(
    () => {
      const spans = document.querySelectorAll(
        '.part.editor .editor-group-container.active .monaco-editor .view-lines .view-line > span > span',
      );
      const colours = new Set([...spans].map((s) => getComputedStyle(s).color));
      return colours.size > 1;
    },
    { polling: 'raf', timeout: 120000 },
  );
  return Date.now() - start;
}

const times = {
  'first file (extension and server start)': [],
  'second small file': [],
  'file of 1 MB': [],
};
const cases = Object.values(times);
for (let run = 0; run < runs; ++run) {
  const vs = await startVSCode(null, { folder, vsix: [vsix], name: 'first-colour' });
  try {
    cases[0].push(await firstColour(vs, 'first.fml'));
    cases[1].push(await firstColour(vs, 'second.fml'));
    cases[2].push(await firstColour(vs, 'big.fml'));
  } finally {
    await vs.close();
  }
}
const median = (list) => [...list].sort((a, b) => a - b)[list.length >> 1];
for (const [name, list] of Object.entries(times)) {
  console.log(`${name}: median ${median(list)} ms (${list.join(', ')} ms)`);
}
