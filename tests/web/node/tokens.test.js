// SPDX-License-Identifier: MIT
// The package's tokens are the native tool's: on every example and on a
// generated corpus (Chinese UTF-8, GBK, invalid bytes, NUL bytes, the
// byte-order mark, every start condition), by bytes (tokenizeBytes) and by
// UTF-16 units (tokenize); and the generated tables are the header's.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import test from 'node:test';

import {
  byteMap,
  examplesDir,
  formula,
  headerPath,
  pkg,
  random,
  toolTokens,
  writeWork,
} from './support.js';

const fl = await pkg.load();
// The mark stays: it is a token of the text.
const utf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });

function asBytes(tokens) {
  return tokens.map((t) => ({ offset: t.from, length: t.to - t.from, code: t.code, name: t.name }));
}

function asUnits(text, tokens) {
  const map = byteMap(text);
  return tokens.map((t) => ({ code: t.code, name: t.name, ...map.token(t.offset, t.length) }));
}

function validUtf8(bytes) {
  try {
    return utf8.decode(bytes);
  } catch {
    return null;
  }
}

// Compares the package with the tool on `files` read in `condition`: the
// tool scans a file as a whole text, so in INITIAL the package is given no
// condition (which would say that the text continues another).
function compare(files, condition) {
  const expected = toolTokens(files, condition);
  const options = condition === pkg.conditions.INITIAL ? {} : { condition };
  let strings = 0;
  for (const file of files) {
    const bytes = readFileSync(file);
    const want = expected.get(file);
    assert.deepEqual(asBytes(fl.tokenizeBytes(bytes, options)), want, `${file} (bytes)`);
    const text = validUtf8(bytes);
    if (text === null) continue;
    ++strings;
    const got = fl
      .tokenize(text, options)
      .map(({ code, name, from, to }) => ({ code, name, from, to }));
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
  for (const condition of Object.values(pkg.conditions)) {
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
  const names = (o) =>
    fl
      .tokenize(text, o)
      .filter((t) => t.code !== pkg.tokenCodes.SPACE)
      .map((t) => t.name);
  assert.deepEqual(names(), [
    'TOKEN_KEYWORD1',
    'TOKEN_KEYWORD1',
    'TOKEN_KEYWORD1',
    'TOKEN_NAME',
    'TOKEN_NAME',
    'TOKEN_KEYWORD2',
  ]);
  assert.deepEqual(names({ keywords1: 'foo', keywords2: 'ma' }), [
    'TOKEN_KEYWORD2',
    'TOKEN_KEYWORD2',
    'TOKEN_NAME',
    'TOKEN_KEYWORD1',
    'TOKEN_KEYWORD1',
    'TOKEN_KEYWORD2',
  ]);
  const file = writeWork('keywords.fml', text);
  const want = toolTokens([file], 0, ['--keywords1', 'foo', '--keywords2', 'ma']).get(file);
  assert.deepEqual(asBytes(fl.tokenize(text, { keywords1: 'foo', keywords2: 'ma' })), want);
});

test("the token table is the header's, in code order, with its style columns", () => {
  const { tokenTable, tokenCodes } = pkg;
  tokenTable.forEach((row, i) => assert.equal(row.code, i));
  // Every name the tool writes is the table's name for its code.
  const file = writeWork(
    'every-kind.fml',
    "A:=MA(C,5)+0x1F;{c}'s'\"e\nCOLORRED COLORFF00FF LINETHICK2 STICK DRAWTEXT @\n",
  );
  const seen = new Set();
  for (const t of toolTokens([file]).get(file)) {
    assert.equal(tokenTable[t.code].name, t.name);
    seen.add(t.code);
  }
  assert.equal(seen.size, tokenTable.length - 1, 'every code but TOKEN_END is in the text');
  // tokenCodes names each row by its name less TOKEN_.
  assert.deepEqual(
    Object.entries(tokenCodes),
    tokenTable.map((row) => [row.name.replace(/^TOKEN_/, ''), row.code]),
  );
  for (const row of tokenTable) {
    assert.equal(row.cssClass, `fl-${row.className}`);
    for (const key of ['light', 'dark'])
      assert.match(row[key], /^#[0-9a-f]{6}$/, `${row.name} ${key}`);
    for (const key of ['lightBackground', 'darkBackground'])
      assert.match(row[key], /^(#[0-9a-f]{6})?$/, `${row.name} ${key}`);
    assert.ok(
      ['', 'bold', 'italic', 'bold italic'].includes(row.font),
      `${row.name} font ${row.font}`,
    );
  }
});

// The header's enums and problem table, read from the header's text, where
// each enumerator and row is written one way; the build reads them through
// the preprocessor instead.
test("the conditions, word rules, encodings and problem kinds are the header's", () => {
  const header = readFileSync(headerPath, 'utf8');
  const enumOf = (name, prefix) => {
    const body = header
      .match(new RegExp(`enum ${name} \\{([^}]*)\\}`))[1]
      .replace(/\/\*.*?\*\//g, '');
    return Object.fromEntries(
      body.split(',').map((item) => {
        const [, key, value] = item.trim().match(new RegExp(`^(?:${prefix})(\\w+) = (\\d+)$`));
        return [key, Number(value)];
      }),
    );
  };
  assert.deepEqual({ ...pkg.conditions }, enumOf('formulalex_condition', 'FORMULALEX_'));
  assert.deepEqual({ ...pkg.wordRules }, enumOf('formulalex_word_rule', 'FORMULALEX_WORDS_'));
  assert.deepEqual(
    { ...pkg.encodings },
    enumOf('formulalex_encoding', 'FORMULALEX_ENCODING_|FORMULALEX_'),
  );
  assert.deepEqual({ ...pkg.severities }, enumOf('formulalex_severity', 'FORMULALEX_SEVERITY_'));
  const rows = [
    ...header.matchAll(/ROW\((\w+), (\d+), "([a-z0-9-]+)", FORMULALEX_SEVERITY_(\w+)\)/g),
  ];
  assert.ok(rows.length > 0);
  assert.deepEqual(
    pkg.problemKinds.map((k) => ({ ...k })),
    rows.map(([, , code, name, severity]) => ({
      code: Number(code),
      name,
      severity: severity.toLowerCase(),
    })),
  );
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
