// SPDX-License-Identifier: MIT
// The package's tokens are the native tool's: on every example and on a
// generated corpus (Chinese UTF-8, GBK, invalid bytes, every start
// condition), by bytes (tokenizeBytes) and by UTF-16 units (tokenize).
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import test from 'node:test';

import { byteMap, examplesDir, formula, pkg, random, toolTokens, writeWork } from './support.js';

const fl = await pkg.load();
const utf8 = new TextDecoder('utf-8', { fatal: true });

function asBytes(tokens) {
  return tokens.map((t) => ({ offset: t.from, length: t.to - t.from, code: t.code, token: t.name }));
}

function asUnits(text, tokens) {
  const map = byteMap(text);
  return tokens.map((t) => ({ code: t.code, name: t.token, ...map.range(t.offset, t.length) }));
}

function validUtf8(bytes) {
  try {
    return utf8.decode(bytes);
  } catch {
    return null;
  }
}

// Compares the package with the tool on `files` read in `condition`.
function compare(files, condition) {
  const expected = toolTokens(files, condition);
  let strings = 0;
  for (const file of files) {
    const bytes = readFileSync(file);
    const want = expected.get(file);
    assert.deepEqual(asBytes(fl.tokenizeBytes(bytes, { condition })), want, `${file} (bytes)`);
    const text = validUtf8(bytes);
    if (text === null) continue;
    ++strings;
    const got = fl.tokenize(text, { condition }).map(({ code, name, from, to }) => ({ code, name, from, to }));
    assert.deepEqual(got, asUnits(text, want), `${file} (string)`);
  }
  return strings;
}

test('every example gives the tool its tokens', () => {
  const files = readdirSync(examplesDir)
    .filter((f) => f.endsWith('.fml'))
    .map((f) => join(examplesDir, f));
  assert.ok(files.length >= 5);
  const strings = compare(files, 0);
  assert.ok(strings >= files.length - 1, 'all but the GBK example are UTF-8');
});

test('a generated corpus in every start condition gives the tool its tokens', () => {
  const next = random(20261225);
  for (const condition of [0, 1, 2]) {
    const files = [];
    for (let i = 0; i < 150; ++i) {
      const kind = i % 2 === 0 ? 'utf8' : 'bytes';
      files.push(writeWork(`corpus-${condition}-${i}.fml`, formula(next, kind)));
    }
    const strings = compare(files, condition);
    assert.ok(strings >= 75, `${strings} of the texts as strings`);
  }
});

test('keyword lists given replace the defaults, in any case', () => {
  const text = 'ma MA close FOO foo DRAWTEXT';
  const names = (o) => fl.tokenize(text, o).filter((t) => t.code !== 15).map((t) => t.name);
  assert.deepEqual(names(), ['TOKEN_KEYWORD1', 'TOKEN_KEYWORD1', 'TOKEN_KEYWORD1', 'TOKEN_NAME', 'TOKEN_NAME', 'TOKEN_KEYWORD2']);
  assert.deepEqual(names({ keywords1: 'foo', keywords2: 'ma' }), [
    'TOKEN_KEYWORD2', 'TOKEN_KEYWORD2', 'TOKEN_NAME', 'TOKEN_KEYWORD1', 'TOKEN_KEYWORD1', 'TOKEN_KEYWORD2',
  ]);
  const file = writeWork('keywords.fml', text);
  const want = toolTokens([file], 0, ['--keywords1', 'foo', '--keywords2', 'ma']).get(file);
  assert.deepEqual(asBytes(fl.tokenize(text, { keywords1: 'foo', keywords2: 'ma' })), want);
});

test('the token table is the header\'s, in code order', () => {
  const { tokenTable } = pkg;
  assert.equal(tokenTable.length, 18);
  tokenTable.forEach((row, i) => assert.equal(row.code, i));
  assert.equal(tokenTable[1].name, 'TOKEN_NAME');
  assert.equal(tokenTable[17].className, 'invalid');
  // Every name the tool writes is the table's name for its code.
  const file = writeWork('every-kind.fml', "A:=MA(C,5)+0x1F;{c}'s'\"e\nCOLORRED COLORFF00FF LINETHICK2 STICK DRAWTEXT @");
  for (const t of toolTokens([file]).get(file)) assert.equal(tokenTable[t.code].name, t.token);
});

test('a scanner in batches gives the tokens of tokenize, for any batch size', () => {
  const next = random(7);
  const text = utf8.decode(formula(next, 'utf8')) + '五日{x\ny}😀"s';
  const whole = fl.tokenize(text);
  const scanner = fl.createScanner();
  for (const max of [1, 2, 3, 1000]) {
    scanner.setText(text);
    const got = [];
    for (let batch = scanner.next(max); batch.length > 0; batch = scanner.next(max)) {
      assert.ok(batch.length <= max);
      got.push(...batch);
    }
    assert.deepEqual(got, whole, `batches of ${max}`);
  }
  scanner.dispose();
});
