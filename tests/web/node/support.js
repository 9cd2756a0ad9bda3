// SPDX-License-Identifier: MIT
// What the package's Node tests share: the package built in the build tree,
// the native tool and the C API's answers to the table of cases to compare
// with, a folder to write in, and the formula generator of the corpus.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (the tests run through ctest)`);
  return value;
}

export const packageDir = required('FORMULALEX_WEB_PACKAGE');
export const tool = required('FORMULALEX_TOOL');
export const examplesDir = required('FORMULALEX_EXAMPLES');
export const headerPath = required('FORMULALEX_HEADER');
export const faceReference = required('FORMULALEX_FACE_REFERENCE');
export const faceCases = required('FORMULALEX_FACE_CASES');
export const work = required('FORMULALEX_WEB_WORK');
mkdirSync(work, { recursive: true });

export const pkg = await import(pathToFileURL(join(packageDir, 'index.js')).href);

const START = ['', 'string', 'comment'];

// The tool's tokens of files, from `--format json`: per file, a list of
// {offset, length, code, name}.  `condition` 0, 1 or 2 (--start).
export function toolTokens(files, condition = 0, extra = []) {
  const args = ['--format', 'json', ...extra];
  if (condition !== 0) args.push('--start', START[condition]);
  const out = execFileSync(tool, [...args, ...files], { maxBuffer: 1 << 30, encoding: 'utf8' });
  const byFile = new Map(files.map((f) => [f, []]));
  for (const line of out.split('\n')) {
    if (line === '') continue;
    const r = JSON.parse(line);
    byFile.get(r.file).push({ offset: r.offset, length: r.length, code: r.code, name: r.name });
  }
  return byFile;
}

// The tool's problems of one file, from `--check --format json`, without
// the file name: {offset, length, line, byte_column, char_column, kind,
// severity, message, encoding}.  `extra`: more options (--encoding).
export function toolCheck(file, condition = 0, extra = []) {
  const args = ['--check', '--format', 'json', ...extra];
  if (condition !== 0) args.push('--start', START[condition]);
  let out;
  try {
    out = execFileSync(tool, [...args, file], { encoding: 'utf8' });
  } catch (error) {
    if (error.status !== 1) throw error;
    out = error.stdout;
  }
  return out
    .split('\n')
    .filter((l) => l !== '')
    .map((l) => {
      const { file: name, ...record } = JSON.parse(l);
      if (name !== file) throw new Error(`unexpected record ${l}`);
      return record;
    });
}

// The encodings as the C API's faces name them.
const ENCODING_NAMES = { 'utf-8': 'UTF-8', gbk: 'GBK' };

// The package's problems in the fields of the tool's and face_reference's
// records, each with the encoding the text was read in.
export function asRecords(problems) {
  assert.ok(problems.encoding in ENCODING_NAMES, `encoding ${problems.encoding}`);
  return problems.map((p) => ({
    offset: p.offset,
    length: p.length,
    line: p.line,
    byte_column: p.byteColumn,
    char_column: p.column,
    kind: p.kind,
    severity: p.severity,
    message: p.message,
    encoding: ENCODING_NAMES[problems.encoding],
  }));
}

// UTF-16 ranges of byte ranges of a string's UTF-8, worked out apart from
// the package.  Per byte: the start and end of the character that holds it
// (a problem covers every character that holds one of its bytes: `range`),
// and the start of the first character that starts at or after it (a
// token stands for the characters whose first bytes it holds: `token`).
export function byteMap(text) {
  const start = [];
  const end = [];
  const next = [];
  let unit = 0;
  for (const ch of text) {
    const cp = ch.codePointAt(0);
    const bytes = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    for (let i = 0; i < bytes; ++i) {
      start.push(unit);
      end.push(unit + ch.length);
      next.push(i === 0 ? unit : unit + ch.length);
    }
    unit += ch.length;
  }
  next.push(unit);
  return {
    range: (offset, length) => ({
      from: start[offset] ?? unit,
      to: length === 0 ? (start[offset] ?? unit) : end[offset + length - 1],
    }),
    token: (offset, length) => ({ from: next[offset], to: next[offset + length] }),
  };
}

export function writeWork(name, bytes) {
  const path = join(work, name);
  writeFileSync(path, bytes);
  return path;
}

// A small seeded generator, so that a failing case can be made again.
export function random(seed) {
  let s = seed >>> 0 || 1;
  return (n) => {
    s ^= s << 13;
    s >>>= 0;
    s ^= s >>> 17;
    s ^= s << 5;
    s >>>= 0;
    return s % n;
  };
}

const utf8 = (s) => [...Buffer.from(s, 'utf8')];
// The pieces formulas are made of: every kind of token, Chinese names in
// UTF-8 and in GBK, NUL bytes and the byte-order mark, and bytes that begin
// no token.
const PIECES = [
  'MA5',
  'CLOSE',
  'ma',
  'DRAWTEXT',
  'STICKLINE',
  'COLORRED',
  'colorff00aa',
  'COLOR12345',
  'LINETHICK3',
  'LINETHICK0',
  'STICK',
  'NODRAW',
  '12',
  '3.5',
  '.5',
  '7.',
  '0x1F',
  '5DAYS',
  ':=',
  ':',
  '=',
  '<>',
  '>=',
  '&&',
  '||',
  '(',
  ')',
  ',',
  ';',
  '.',
  '+',
  '-',
  '*',
  '/',
  '$',
  '#',
  '##',
  "'",
  '"',
  "'Buy'",
  '"a b"',
  '{',
  '}',
  '{note}',
  '{two\nlines}',
  '// rest of line',
  ' ',
  '\t',
  '\n',
  '\r\n',
  '\r',
  '五日线',
  '短期',
  'MA五',
  '😀',
  'é',
  '中a',
  'é中',
  'x',
  '_y1',
  '\0',
  '\ufeff',
].map(utf8);
const GBK = [
  [0xb6, 0xcc, 0xc6, 0xda],
  [0xd6, 0xd0],
  [0xb6, 0x7d],
]; // 短期, 中, a lead byte and }
const INVALID = [[0xff], [0x80], [0x7f], [0x40], [0x60], [0xfe, 0xfe, 0xfe], [0xe4, 0xb8]];

// A formula of random pieces: `kind` "utf8" (valid UTF-8 only) or "bytes"
// (GBK and invalid bytes too); one in eight begins with a byte-order mark.
export function formula(next, kind) {
  const parts = next(8) === 0 ? utf8('\ufeff') : [];
  const count = 1 + next(60);
  for (let i = 0; i < count; ++i) {
    const pick = kind === 'bytes' ? next(10) : 9;
    if (pick === 0) parts.push(...GBK[next(GBK.length)]);
    else if (pick === 1) parts.push(...INVALID[next(INVALID.length)]);
    else parts.push(...PIECES[next(PIECES.length)]);
  }
  return Uint8Array.from(parts);
}

// The instances of the module that the package starts, watched from
// outside as a hostile host would: after watchInstances(), each new one is
// recorded in `started` (newest last) with its real exports, the blocks the
// package holds of its allocator (`live`), the highest it was given
// (`highest`) and every free of a block it never gave out (`foreign`).  The package gets the same exports, each
// answering exactly what the module answers, except that `host.trapNext(name)`
// makes that export trap on its next call (before it runs), and
// `host.refuse(n)` makes the next n instances fail to start as when the host
// has no memory for one.
export const started = [];
export const host = {
  armed: null,
  refusals: 0,
  trapNext(name) {
    this.armed = name;
  },
  refuse(count = 1) {
    this.refusals = count;
  },
  get latest() {
    return started.at(-1);
  },
};

export function watchInstances() {
  const Real = WebAssembly.Instance;
  if (Real.watched) return;
  WebAssembly.Instance = class extends Real {
    static watched = true;

    constructor(module, imports) {
      if (host.refusals > 0) {
        --host.refusals;
        throw new RangeError(
          'WebAssembly.Instance(): Out of memory: Cannot allocate Wasm memory for new instance',
        );
      }
      super(module, imports);
      const real = super.exports;
      const record = { real, live: new Set(), foreign: [], highest: 0 };
      const exports = Object.create(null);
      for (const [name, value] of Object.entries(real)) {
        exports[name] =
          typeof value !== 'function'
            ? value
            : (...args) => {
                if (host.armed === name) {
                  host.armed = null;
                  throw new WebAssembly.RuntimeError('unreachable (a trap the test made)');
                }
                return value(...args);
              };
      }
      const { formulalex_web_alloc: alloc, formulalex_web_free: free } = exports;
      if (alloc && free) {
        exports.formulalex_web_alloc = (size) => {
          const ptr = alloc(size);
          if (ptr !== 0) record.live.add(ptr >>> 0);
          record.highest = Math.max(record.highest, ptr >>> 0);
          return ptr;
        };
        exports.formulalex_web_free = (ptr) => {
          if (!record.live.delete(ptr >>> 0)) record.foreign.push(ptr >>> 0);
          return free(ptr);
        };
      }
      Object.defineProperty(this, 'exports', { value: Object.freeze(exports) });
      started.push(record);
    }
  };
}

// Takes all of an instance's memory (of the 4 GB it may grow to) but `room`
// bytes, in blocks of the module's own allocator, as other texts of the
// host would: an allocation fails once it needs more.  Returns the
// function that gives the blocks back.
export function fill(record, room) {
  const x = record.real;
  const hole = room > 0 ? x.formulalex_web_alloc(room) >>> 0 : 0;
  assert.ok(room === 0 || hole !== 0, `no ${room} bytes to leave free`);
  const blocks = [];
  for (let size = 1 << 30; size >= 8; size >>>= 1)
    for (
      let p = x.formulalex_web_alloc(size) >>> 0;
      p !== 0;
      p = x.formulalex_web_alloc(size) >>> 0
    )
      blocks.push(p);
  if (hole !== 0) x.formulalex_web_free(hole);
  return () => {
    for (const p of blocks) x.formulalex_web_free(p);
  };
}

// Takes every free byte of an instance's memory below `limit`, so that
// every later allocation lies above it.  Returns the function that gives
// the blocks back.
export function fillBelow(record, limit) {
  const x = record.real;
  const blocks = [];
  for (let size = 1 << 30; size >= 8; size >>>= 1)
    for (
      let p = x.formulalex_web_alloc(size) >>> 0;
      p !== 0;
      p = x.formulalex_web_alloc(size) >>> 0
    )
      blocks.push(p);
  const kept = blocks.filter((p) => p < limit);
  for (const p of blocks) if (p >= limit) x.formulalex_web_free(p);
  return () => {
    for (const p of kept) x.formulalex_web_free(p);
  };
}

// A stand-in for the module, written out as bytes: every export the package
// calls, each taking five i32 and giving one; `bodies` gives the code of
// some (the bytes between the locals and `end`), every other answers 0.
// One page of memory.
export function standInModule(bodies) {
  const names = [
    '_initialize',
    'formulalex_web_alloc',
    'formulalex_web_free',
    'formulalex_version',
    'formulalex_create',
    'formulalex_destroy',
    'formulalex_set_text',
    'formulalex_set_keywords',
    'formulalex_begin',
    'formulalex_current_condition',
    'formulalex_reset',
    'formulalex_next_tokens',
    'formulalex_error',
    'formulalex_check',
    'formulalex_problem_count',
    'formulalex_problem_at',
    'formulalex_problems_encoding',
    'formulalex_problems_error',
    'formulalex_problems_free',
  ];
  const leb = (n) => (n < 0x80 ? [n] : [(n & 0x7f) | 0x80, ...leb(n >>> 7)]);
  const section = (id, body) => [id, ...leb(body.length), ...body];
  const text = (s) => [s.length, ...Buffer.from(s)];
  const code = names.map((n) => {
    const body = bodies[n] ?? [0x41, 0x00];
    return [body.length + 2, 0x00, ...body, 0x0b];
  });
  const exportsBody = [
    names.length + 1,
    ...names.flatMap((n, i) => [...text(n), 0x00, i]),
    ...text('memory'),
    0x02,
    0x00,
  ];
  return new WebAssembly.Module(
    Uint8Array.from([
      0x00,
      0x61,
      0x73,
      0x6d,
      0x01,
      0x00,
      0x00,
      0x00,
      ...section(1, [0x01, 0x60, 0x05, 0x7f, 0x7f, 0x7f, 0x7f, 0x7f, 0x01, 0x7f]),
      ...section(3, [names.length, ...names.map(() => 0x00)]),
      ...section(5, [0x01, 0x00, 0x01]),
      ...section(7, exportsBody),
      ...section(10, [names.length, ...code.flat()]),
    ]),
  );
}

// The module's data segments, read from its file: the first is the
// read-only data (wasm-ld lays it first), which no call may change.
export function dataSegments(bytes) {
  let at = 8;
  const leb = () => {
    let value = 0;
    let shift = 0;
    let byte;
    do {
      byte = bytes[at++];
      value |= (byte & 0x7f) << shift;
      shift += 7;
    } while (byte & 0x80);
    return value >>> 0;
  };
  const segments = [];
  while (at < bytes.length) {
    const id = bytes[at++];
    const size = leb();
    const end = at + size;
    if (id === 11) {
      for (let n = leb(); n > 0; --n) {
        assert.equal(leb(), 0, 'an active segment of memory 0');
        assert.equal(bytes[at++], 0x41, 'at an i32.const');
        const offset = leb();
        assert.equal(bytes[at++], 0x0b);
        const length = leb();
        segments.push({ offset, bytes: bytes.subarray(at, at + length) });
        at += length;
      }
    }
    at = end;
  }
  return segments;
}
