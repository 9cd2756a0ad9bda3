// SPDX-License-Identifier: MIT
// The table of cases that every face runs (tests/faces/cases.json): each
// case through checkBytes, with its encoding and start condition, and, for
// the cases whose bytes are UTF-8 read as UTF-8, through check() of the
// decoded string, gives the C API's problems (face_reference) field for
// field: places, columns, kinds, severities, messages and the encoding read.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import test from 'node:test';

import { asRecords, byteMap, faceCases, faceReference, pkg } from './support.js';

const fl = await pkg.load();
const cases = JSON.parse(readFileSync(faceCases, 'utf8'));
const utf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });

// face_reference's records by case, in the order found.
const reference = new Map(cases.map((c) => [c.name, []]));
for (const line of execFileSync(faceReference, [faceCases], { encoding: 'utf8' }).split('\n')) {
  if (line === '') continue;
  const { case: name, ...record } = JSON.parse(line);
  assert.ok(reference.has(name), `face_reference names an unknown case ${name}`);
  reference.get(name).push(record);
}

// The record's fields in face_reference's order, for a readable difference.
const FIELDS = [
  'offset',
  'length',
  'line',
  'char_column',
  'byte_column',
  'kind',
  'severity',
  'message',
  'encoding',
];
const ordered = (records) => records.map((r) => Object.fromEntries(FIELDS.map((f) => [f, r[f]])));

const ENCODING_OPTION = { guess: 'guess', 'utf-8': 'utf-8', gbk: 'gbk' };

// A string is UTF-8 to the module: it holds the bytes of a case read as
// UTF-8 alone; null for any other case.
function stringOf(c) {
  if (c.encoding === 'gbk') return null;
  try {
    return utf8.decode(Buffer.from(c.bytes, 'hex'));
  } catch {
    return null; // not UTF-8
  }
}

test('the table holds cases, every condition among them', () => {
  assert.ok(cases.length >= 10);
  assert.ok(
    cases.filter((c) => stringOf(c) !== null).length >= 10,
    'most cases are checked as strings too',
  );
  const conditions = new Set(cases.map((c) => c.condition));
  for (const condition of Object.values(pkg.conditions))
    assert.ok(conditions.has(condition), `condition ${condition}`);
  assert.ok([...reference.values()].some((records) => records.length > 0));
});

for (const c of cases) {
  const bytes = Buffer.from(c.bytes, 'hex');
  const want = ordered(reference.get(c.name));
  const encoding = ENCODING_OPTION[c.encoding];

  test(`${c.name}: checkBytes`, () => {
    assert.ok(encoding, `encoding ${c.encoding}`);
    const problems = fl.checkBytes(bytes, { encoding, condition: c.condition });
    assert.deepEqual(ordered(asRecords(problems)), want);
    for (const p of problems) assert.deepEqual([p.from, p.to], [p.offset, p.offset + p.length]);
  });

  // A case whose bytes are not UTF-8, or that reads them as GBK, has no
  // string to check: its bytes are checked above.
  const text = stringOf(c);
  if (text === null) continue;
  test(`${c.name}: check of the string`, () => {
    const problems = fl.check(text, { condition: c.condition });
    assert.deepEqual(ordered(asRecords(problems)), want);
    const map = byteMap(text);
    for (const p of problems)
      assert.deepEqual({ from: p.from, to: p.to }, map.range(p.offset, p.length), p.message);
  });
}
