// SPDX-License-Identifier: MIT
// The module's memory reaches 4 GB, and every address and size it gives
// above 2 GiB is read as such (WebAssembly hands an i32 to JavaScript
// signed): every road with the low 2 GiB taken, and a 700 MB text.
import assert from 'node:assert/strict';
import { freemem } from 'node:os';
import test from 'node:test';

import { fillBelow, host, pkg, watchInstances } from './support.js';

watchInstances();
const { conditions } = pkg;
const GiB = 2 ** 30;

// The answers of every road: tokens by strings and bytes, problems with
// their messages, a scanner's keyword lists, batches and condition, a
// failure's message.
function everyRoad(fl) {
  const text = "MA5:=MA(CLOSE,5);{五日}@'open\n😀 W1 W2";
  const bytes = Uint8Array.from([0xb6, 0xcc, 0xc6, 0xda, 0x3a, 0x3d, 0x40, 0x7b, 0x61]);
  const s = fl.createScanner({ keywords1: 'W1', keywords2: 'W2' });
  const batch = s.setBytes(bytes).nextRaw(3);
  const raw = [[...batch.codes], [...batch.offsets], [...batch.lengths]];
  const answers = {
    tokens: fl.tokenize(text),
    continued: fl.tokenize(text, { condition: conditions.IN_COMMENT }),
    bytes: fl.tokenizeBytes(bytes),
    problems: fl.check(text),
    gbk: [...fl.checkBytes(bytes)].concat(fl.checkBytes(bytes).encoding),
    raw,
    rest: s.next(),
    scanner: s.setText(text).begin(conditions.IN_STRING).tokens(),
    condition: s.condition,
  };
  s.dispose();
  try {
    fl.createScanner({ keywords1: 'A '.repeat(2_100_000) });
  } catch (error) {
    answers.failure = `${error.name}: ${error.message}`;
  }
  return answers;
}

test('with the low 2 GiB taken, every road gives what it gives in low memory', async () => {
  const fl = await pkg.load();
  const want = everyRoad(fl);
  assert.equal(
    want.failure,
    'RangeError: formulalex: keywords1 is 4200000 bytes long: a keyword list holds 4194304 at most',
  );
  const record = host.latest;
  const release = fillBelow(record, 2 * GiB + (1 << 20));
  assert.deepEqual(everyRoad(fl), want);
  assert.ok(
    record.highest > 2 * GiB,
    `the package was given blocks above 2 GiB (${record.highest})`,
  );
  assert.ok(fl.memoryBytes > 2 * GiB);
  release();
  assert.deepEqual(everyRoad(fl), want);
});

test("texts that put the package's blocks above 2 GiB are checked and scanned", async (t) => {
  // Each scanner keeps its copy of a text above the block the package
  // copied the text into, which is freed again: 33 texts of 64 MiB leave
  // their copies up to 2.1 GiB, and a text longer than 64 MiB then lies
  // above them.
  const needs = 4 * GiB;
  if (freemem() < needs) {
    t.skip(
      `needs ${needs / GiB} GiB of free memory, and ${(freemem() / GiB).toFixed(1)} GiB are free`,
    );
    return;
  }
  const fl = await pkg.load();
  const record = host.latest;
  const held = Buffer.alloc(64 << 20, 'x');
  const scanners = Array.from({ length: 33 }, () => fl.createScanner().setBytes(held));
  // @, a brace comment to the end but for two bytes, @.
  const size = 65 << 20;
  const bytes = Buffer.alloc(size, 'x');
  bytes[0] = 0x40;
  bytes[1] = 0x7b;
  bytes[size - 2] = 0x7d;
  bytes[size - 1] = 0x40;
  const invalid = (offset) => ({
    from: offset,
    to: offset + 1,
    offset,
    length: 1,
    line: 1,
    column: offset + 1,
    byteColumn: offset + 1,
    kind: 'invalid-token',
    severity: 'error',
    message: 'invalid token "@"',
  });
  const problems = fl.checkBytes(bytes, { encoding: 'utf-8' });
  assert.ok(record.highest > 2 * GiB, `the text was copied to ${record.highest}`);
  assert.deepEqual([...problems], [invalid(0), invalid(size - 1)]);
  assert.equal(problems.encoding, 'utf-8');
  assert.deepEqual(
    fl.tokenizeBytes(bytes).map((t) => [t.name, t.from, t.to]),
    [
      ['TOKEN_INVALID', 0, 1],
      ['TOKEN_COMMENT', 1, 2],
      ['TOKEN_COMMENT', 2, size - 2],
      ['TOKEN_COMMENT_END', size - 2, size - 1],
      ['TOKEN_INVALID', size - 1, size],
    ],
  );
  for (const s of [scanners[0], scanners.at(-1)])
    assert.deepEqual(
      s.tokens().map((t) => [t.name, t.from, t.to]),
      [['TOKEN_NAME', 0, 64 << 20]],
    );
  for (const s of scanners) s.dispose();
});
