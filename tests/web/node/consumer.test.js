// SPDX-License-Identifier: MIT
// The package as a user gets it: `npm pack`, installed offline into an
// empty project, used from Node and from a page bundled by esbuild that
// Chromium opens from file://.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { dirname } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import test from 'node:test';

import { byteMap, examplesDir, packageDir, toolTokens, work } from './support.js';

const npm = process.env.FORMULALEX_NPM || 'npm';
const example = join(examplesDir, 'names_utf8.fml');
const consumer = join(work, 'consumer');
const expected = toolTokens([example])
  .get(example)
  .map((t) => [t.code, t.offset, t.offset + t.length]);

let tarball;
test('npm pack makes a tarball of the package', () => {
  const out = execFileSync(npm, ['pack', '--json', '--pack-destination', work], {
    cwd: packageDir,
    encoding: 'utf8',
  });
  const [info] = JSON.parse(out);
  const files = info.files.map((f) => f.path).sort();
  assert.deepEqual(files, [
    'README.md',
    'codemirror.d.ts',
    'codemirror.js',
    'colours.js',
    'formulalex.wasm',
    'index.d.ts',
    'index.js',
    'keywords.js',
    'monaco.d.ts',
    'monaco.js',
    'package.json',
    'tokens.d.ts',
    'tokens.js',
  ]);
  tarball = join(work, info.filename);
  assert.ok(existsSync(tarball));
});

test('an empty project installs it offline and uses it from Node', () => {
  rmSync(consumer, { recursive: true, force: true });
  mkdirSync(consumer, { recursive: true });
  writeFileSync(
    join(consumer, 'package.json'),
    JSON.stringify({ name: 'consumer', private: true, type: 'module' }),
  );
  execFileSync(npm, ['install', '--offline', '--no-audit', '--no-fund', tarball], {
    cwd: consumer,
    stdio: 'pipe',
  });
  const installed = JSON.parse(
    readFileSync(join(consumer, 'node_modules/formulalex/package.json'), 'utf8'),
  );
  assert.equal(installed.types, './index.d.ts');
  writeFileSync(
    join(consumer, 'use.js'),
    `import { readFileSync } from 'node:fs';
import { load } from 'formulalex';
const fl = await load();
const tokens = fl.tokenizeBytes(readFileSync(process.argv[2]));
process.stdout.write(JSON.stringify(tokens.map((t) => [t.code, t.from, t.to])));
`,
  );
  const out = execFileSync(process.execPath, ['use.js', example], {
    cwd: consumer,
    encoding: 'utf8',
  });
  assert.deepEqual(JSON.parse(out), expected);
});

test('the shipped types check a consumer written in TypeScript, and refuse a wrong call', () => {
  const tsc = join(dirname(fileURLToPath(import.meta.url)), 'node_modules/typescript/bin/tsc');
  writeFileSync(
    join(consumer, 'use.ts'),
    `import { load, tokenTable, tokenCodes, conditions, type Condition, type Token, type Problem, type ProblemKind } from 'formulalex';
const fl = await load();
const tokens: Token[] = fl.tokenize('MA5:=MA(C,5);', { keywords1: 'MA', condition: conditions.INITIAL });
const bytes: Token[] = fl.tokenizeBytes(new Uint8Array([65]));
const problems: Problem[] = fl.check('A:=@;');
const read: 'utf-8' | 'gbk' = fl.checkBytes(new Uint8Array([0xff])).encoding;
const kind: ProblemKind = problems[0].kind;
const s = fl.createScanner({ keywords2: 'C' });
s.setText('A B').begin(conditions.IN_COMMENT);
const raw = s.nextRaw(16);
const first: number = raw.codes[0] + raw.offsets[0];
const next: Condition = s.condition;
s.dispose();
const comment: 9 = tokenCodes.COMMENT;
const row: string = tokenTable[tokens[0].code].cssClass + problems[0].message + bytes.length + first + fl.version + read + kind + next + comment;
export { row };
`,
  );
  writeFileSync(
    join(consumer, 'wrong.ts'),
    `import { load } from 'formulalex';\nconst fl = await load();\nfl.tokenize(42);\nfl.tokenize('A', { keywords1: ['MA'] });\nfl.createScanner().begin(3);\nconst k: 'no-such-kind' = fl.check('')[0].kind;\n`,
  );
  const args = [
    '--noEmit',
    '--strict',
    '--module',
    'nodenext',
    '--moduleResolution',
    'nodenext',
    '--target',
    'es2022',
  ];
  execFileSync(process.execPath, [tsc, ...args, 'use.ts'], { cwd: consumer, stdio: 'pipe' });
  let out = '';
  try {
    execFileSync(process.execPath, [tsc, ...args, 'wrong.ts'], { cwd: consumer, encoding: 'utf8' });
  } catch (error) {
    out = error.stdout;
  }
  assert.match(out, /wrong\.ts\(3,13\): error TS2345/);
  assert.match(out, /wrong\.ts\(4,/);
  assert.match(out, /wrong\.ts\(5,26\): error TS2345/);
  assert.match(out, /wrong\.ts\(6,7\): error TS2322/);
});

test('a page bundled by esbuild from the installed package works from file:// in Chromium', async () => {
  const esbuild = await import('esbuild');
  const page = join(consumer, 'page');
  mkdirSync(page, { recursive: true });
  // The module's bytes go into the bundle: a page opened from file:// may
  // fetch nothing.
  writeFileSync(
    join(consumer, 'page.js'),
    `import { load } from 'formulalex';
import wasm from 'formulalex/formulalex.wasm';
load(wasm).then((fl) => {
  const text = document.getElementById('text').textContent;
  document.getElementById('out').textContent = JSON.stringify(fl.tokenize(text).map((t) => [t.code, t.from, t.to]));
});
`,
  );
  await esbuild.build({
    entryPoints: [join(consumer, 'page.js')],
    bundle: true,
    format: 'iife',
    target: 'es2022',
    loader: { '.wasm': 'binary' },
    outfile: join(page, 'page.js'),
    absWorkingDir: consumer,
    logLevel: 'error',
  });
  const text = readFileSync(example, 'utf8');
  const escaped = text.replace(/&/g, '&amp;').replace(/</g, '&lt;');
  writeFileSync(
    join(page, 'index.html'),
    `<!doctype html><meta charset="utf-8"><pre id="text">${escaped}</pre><pre id="out"></pre><script src="page.js"></script>`,
  );

  const { launchChromium } = await import('./browser.js');
  const browser = await launchChromium();
  try {
    const tab = await browser.newPage();
    const errors = [];
    tab.on('pageerror', (e) => errors.push(e.message));
    await tab.goto(pathToFileURL(join(page, 'index.html')).href);
    await tab.waitForFunction(() => document.getElementById('out').textContent !== '', {
      timeout: 30000,
    });
    assert.deepEqual(errors, []);
    const got = JSON.parse(await tab.$eval('#out', (e) => e.textContent));
    // The page scans the string: its offsets are UTF-16 units.
    const map = byteMap(text);
    assert.deepEqual(
      got,
      expected.map(([code, from, to]) => [code, ...Object.values(map.range(from, to - from))]),
    );
  } finally {
    await browser.close();
  }
});
