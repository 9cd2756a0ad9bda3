// SPDX-License-Identifier: MIT
// check() is the tool's --check: the same problems, kinds, wording, lines,
// both columns and encoding read, on the examples and the corpus; and
// UTF-16 ranges of them.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import test from 'node:test';

import {
  asRecords,
  byteMap,
  examplesDir,
  formula,
  pkg,
  random,
  toolCheck,
  writeWork,
} from './support.js';

const fl = await pkg.load();
const utf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });

// Compares the package with the tool on `file`; returns the tool's records.
function compare(file, condition) {
  const bytes = readFileSync(file);
  const want = toolCheck(file, condition);
  assert.deepEqual(asRecords(fl.checkBytes(bytes, { condition })), want, `${file} (bytes)`);
  let text;
  try {
    text = utf8.decode(bytes);
  } catch {
    return want;
  }
  const problems = fl.check(text, { condition });
  assert.deepEqual(asRecords(problems), want, `${file} (string)`);
  const map = byteMap(text);
  for (const p of problems)
    assert.deepEqual({ from: p.from, to: p.to }, map.range(p.offset, p.length));
  return want;
}

test('every example has the problems of --check', () => {
  const files = readdirSync(examplesDir).filter((f) => f.endsWith('.fml'));
  for (const f of files) compare(join(examplesDir, f), pkg.conditions.INITIAL);
  assert.ok(fl.check(readFileSync(join(examplesDir, 'mistakes.fml'), 'utf8')).length >= 3);
});

test('the corpus has the problems of --check in every start condition', () => {
  const next = random(99);
  const conditions = Object.values(pkg.conditions);
  const kinds = new Set();
  for (let i = 0; i < 240; ++i) {
    const condition = conditions[i % conditions.length];
    const file = writeWork(`check-${i}.fml`, formula(next, i % 2 ? 'bytes' : 'utf8'));
    for (const p of compare(file, condition)) kinds.add(p.kind);
  }
  // The corpus reaches the kinds that come of its pieces.
  for (const kind of ['invalid-token', 'nul-byte', 'string-line-end', 'not-utf8'])
    assert.ok(kinds.has(kind), kind);
});

test('GBK bytes give the tool its notes and quoted texts, guessed or told', () => {
  // 短期 in GBK, an invalid token after it, a `}` that is a trail byte.
  const bytes = Uint8Array.from([
    0xb6, 0xcc, 0xc6, 0xda, 0x3a, 0x3d, 0x35, 0xb6, 0xcc, 0x3b, 0x7b, 0x61, 0xb6, 0x7d, 0x0a,
  ]);
  const file = writeWork('gbk-notes.fml', bytes);
  const guessed = fl.checkBytes(bytes);
  assert.equal(guessed.encoding, 'gbk');
  assert.deepEqual(guessed[0].kind, 'not-utf8');
  assert.deepEqual(asRecords(guessed), toolCheck(file));
  const told = fl.checkBytes(bytes, { encoding: 'gbk' });
  assert.ok(told.some((p) => p.kind === 'brace-in-character' && p.severity === 'note'));
  assert.deepEqual(asRecords(told), toolCheck(file, pkg.conditions.INITIAL, ['--encoding', 'gbk']));
  // Read as UTF-8 when told so: no note on the guess.
  const asUtf8 = fl.checkBytes(bytes, { encoding: 'utf-8' });
  assert.equal(asUtf8.encoding, 'utf-8');
  assert.deepEqual(
    asRecords(asUtf8),
    toolCheck(file, pkg.conditions.INITIAL, ['--encoding', 'utf-8']),
  );
});

test('each NUL is a problem of its own, and the scan goes on after it', () => {
  const text = 'A:=1;\0@\n{a\0}B\0';
  const file = writeWork('nul.fml', text);
  const problems = fl.check(text);
  assert.deepEqual(
    problems.map((p) => [p.kind, p.offset, p.from, p.to]),
    [
      ['nul-byte', 5, 5, 6],
      ['invalid-token', 6, 6, 7],
      ['nul-byte', 10, 10, 11],
      ['nul-byte', 13, 13, 14],
    ],
  );
  assert.deepEqual(asRecords(problems), toolCheck(file));
  assert.deepEqual(asRecords(fl.checkBytes(Buffer.from(text))), toolCheck(file));
});

test("a byte-order mark at the start is blank, and the first line's columns count from after it", () => {
  const text = '\ufeff@;\ufeff@';
  const file = writeWork('mark.fml', text);
  const problems = fl.check(text);
  assert.deepEqual(asRecords(problems), toolCheck(file));
  // The first @ is at column 1 (after the mark) though at byte 3; the
  // second mark is text, which the @ after it joins in a name.
  assert.deepEqual(
    problems.map((p) => [p.offset, p.column, p.byteColumn, p.from, p.to]),
    [[3, 1, 1, 1, 2]],
  );
});

test('the ranges are UTF-16 units around surrogate pairs', () => {
  const [p] = fl.check('😀A:=1@;');
  assert.deepEqual([p.from, p.to, p.line, p.column, p.byteColumn], [6, 7, 1, 6, 9]);
  const [open] = fl.check('😀"x');
  assert.deepEqual(
    [open.from, open.to, open.kind, open.message],
    [2, 2, 'open-string', 'unterminated string: runs to the end of the text'],
  );
});

test('a problem inside a character covers the whole character', () => {
  // é 中 ; as bytes C3A9 E4B8AD 3B: the last byte of 中 is an invalid token.
  const [p] = fl.check('é中;');
  assert.deepEqual(
    [p.kind, p.offset, p.length, p.from, p.to, p.column],
    ['invalid-token', 4, 1, 1, 2, 2],
  );
});
