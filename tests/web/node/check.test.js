// SPDX-License-Identifier: MIT
// check() is the tool's --check: the same problems, wording, lines and
// columns, on the examples and the corpus; and UTF-16 ranges of them.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import test from 'node:test';

import { byteMap, examplesDir, formula, pkg, random, toolCheck, writeWork } from './support.js';

const fl = await pkg.load();
const utf8 = new TextDecoder('utf-8', { fatal: true });
const line = (p) => `${p.line}:${p.column}: ${p.severity}: ${p.message}`;

function compare(file, condition) {
  const bytes = readFileSync(file);
  const want = toolCheck(file, condition);
  assert.deepEqual(fl.checkBytes(bytes, { condition }).map(line), want, `${file} (bytes)`);
  let text;
  try {
    text = utf8.decode(bytes);
  } catch {
    return;
  }
  const problems = fl.check(text, { condition });
  assert.deepEqual(problems.map(line), want, `${file} (string)`);
  const map = byteMap(text);
  for (const p of problems) assert.deepEqual({ from: p.from, to: p.to }, map.range(p.offset, p.length));
}

test('every example has the problems of --check', () => {
  const files = readdirSync(examplesDir).filter((f) => f.endsWith('.fml'));
  for (const f of files) compare(join(examplesDir, f), 0);
  assert.ok(fl.check(readFileSync(join(examplesDir, 'mistakes.fml'), 'utf8')).length >= 3);
});

test('the corpus has the problems of --check in every start condition', () => {
  const next = random(99);
  for (let i = 0; i < 240; ++i) {
    const condition = i % 3;
    compare(writeWork(`check-${i}.fml`, formula(next, i % 2 ? 'bytes' : 'utf8')), condition);
  }
});

test('GBK bytes give the tool its notes and quoted texts', () => {
  // 短期 in GBK, an invalid token after it, a `}` that is a trail byte.
  const bytes = Uint8Array.from([0xb6, 0xcc, 0xc6, 0xda, 0x3a, 0x3d, 0x35, 0xb6, 0xcc, 0x3b, 0x7b, 0x61, 0xb6, 0x7d, 0x0a]);
  const file = writeWork('gbk-notes.fml', bytes);
  const want = toolCheck(file);
  assert.ok(want.some((l) => l.includes('note:')), want.join('\n'));
  assert.deepEqual(fl.checkBytes(bytes).map(line), want);
  assert.deepEqual(fl.checkBytes(bytes, { encoding: 'gbk' }).map(line), want);
});

test('a NUL ends the text, as the tool reads a file', () => {
  const file = writeWork('nul.fml', 'A:=1;\0@');
  const want = toolCheck(file);
  assert.equal(want.length, 1);
  assert.deepEqual(fl.check('A:=1;\0@').map(line), want);
});

test('the ranges are UTF-16 units around surrogate pairs', () => {
  const [p] = fl.check('😀A:=1@;');
  assert.deepEqual([p.from, p.to, p.line, p.column, p.byteColumn], [6, 7, 1, 6, 9]);
  const [open] = fl.check('😀"x');
  assert.deepEqual([open.from, open.to, open.message], [2, 2, 'unterminated string: runs to the end of the text']);
});
