// SPDX-License-Identifier: MIT
// What the package's Node tests share: the package built in the build tree,
// the native tool to compare with, a folder to write in, and the formula
// generator of the corpus.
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
export const work = required('FORMULALEX_WEB_WORK');
mkdirSync(work, { recursive: true });

export const pkg = await import(pathToFileURL(join(packageDir, 'index.js')).href);

const START = ['', 'string', 'comment'];

// The tool's tokens of files, from `--format json`: per file, a list of
// {offset, length, code, token}.  `condition` 0, 1 or 2 (--start).
export function toolTokens(files, condition = 0, extra = []) {
  const args = ['--format', 'json', ...extra];
  if (condition !== 0) args.push('--start', START[condition]);
  const out = execFileSync(tool, [...args, ...files], { maxBuffer: 1 << 30, encoding: 'utf8' });
  const byFile = new Map(files.map((f) => [f, []]));
  for (const line of out.split('\n')) {
    if (line === '') continue;
    const r = JSON.parse(line);
    byFile.get(r.file).push({ offset: r.offset, length: r.length, code: r.code, token: r.token });
  }
  return byFile;
}

// The tool's --check lines of one file, without the file name.
export function toolCheck(file, condition = 0) {
  const args = ['--check'];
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
      if (!l.startsWith(`${file}:`)) throw new Error(`unexpected line ${l}`);
      return l.slice(file.length + 1);
    });
}

// UTF-16 ranges of byte ranges of a string's UTF-8, worked out apart from
// the package: per byte, the start and end of the character that holds it.
export function byteMap(text) {
  const start = [];
  const end = [];
  let unit = 0;
  for (const ch of text) {
    const cp = ch.codePointAt(0);
    const bytes = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    for (let i = 0; i < bytes; ++i) {
      start.push(unit);
      end.push(unit + ch.length);
    }
    unit += ch.length;
  }
  return {
    range: (offset, length) => ({ from: start[offset] ?? unit, to: length === 0 ? start[offset] ?? unit : end[offset + length - 1] }),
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
// UTF-8 and in GBK, and bytes that begin no token.
const PIECES = [
  'MA5', 'CLOSE', 'ma', 'DRAWTEXT', 'STICKLINE', 'COLORRED', 'colorff00aa', 'COLOR12345',
  'LINETHICK3', 'LINETHICK0', 'STICK', 'NODRAW', '12', '3.5', '.5', '7.', '0x1F', '5DAYS',
  ':=', ':', '=', '<>', '>=', '&&', '||', '(', ')', ',', ';', '.', '+', '-', '*', '/', '$', '#', '##',
  "'", '"', "'Buy'", '"a b"', '{', '}', '{note}', '{two\nlines}', '// rest of line', ' ', '\t',
  '\n', '\r\n', '\r', '五日线', '短期', 'MA五', '😀', 'é', '中a', 'x', '_y1',
].map(utf8);
const GBK = [[0xb6, 0xcc, 0xc6, 0xda], [0xd6, 0xd0], [0xb6, 0x7d]]; // 短期, 中, a lead byte and }
const INVALID = [[0xff], [0x80], [0x7f], [0x40], [0x60], [0xfe, 0xfe, 0xfe], [0xe4, 0xb8]];

// A formula of random pieces: `kind` "utf8" (valid UTF-8 only) or "bytes"
// (GBK and invalid bytes too).  No NUL (where the tool stops reading) and
// no byte-order mark at the start (which the tool drops).
export function formula(next, kind) {
  const parts = [];
  const count = 1 + next(60);
  for (let i = 0; i < count; ++i) {
    const pick = kind === 'bytes' ? next(10) : 9;
    if (pick === 0) parts.push(...GBK[next(GBK.length)]);
    else if (pick === 1) parts.push(...INVALID[next(INVALID.length)]);
    else parts.push(...PIECES[next(PIECES.length)]);
  }
  const bytes = Uint8Array.from(parts);
  if (bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf) bytes[0] = 0x20;
  return bytes;
}
