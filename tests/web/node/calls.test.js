// SPDX-License-Identifier: MIT
// Random calls of the whole API, as a hostile page would make them.  A
// program of calls is decoded from bytes (seeded random bytes, and the
// committed inputs of fuzz/corpus/web_calls/), run on a fresh instance, and
// checked call by call against what each must give: tokens that tile the
// text and are the tool's for that text, lists and condition, batch by
// batch; problems that are the tool's --check; for every bad argument the
// package's own error; and after every call a sound module (its read-only
// data as the module file has it, address 0 untouched, no block freed that
// it did not give out, and while memory is not taken a small text's tokens
// and problems the tool's).  Memory is taken and given back at random:
// calls then fail (RangeError, ScanError, and a trap restarts the module,
// losing its scanners), and every result that does come back must still be
// right.  FORMULALEX_WEB_CALLS (programs, default 48) and
// FORMULALEX_WEB_SEED make a longer run; a failing program is written to the
// work folder, to be kept in the corpus.  Run with --expose-gc.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import test from 'node:test';

import {
  asRecords,
  byteMap,
  dataSegments,
  fill,
  formula,
  host,
  packageDir,
  pkg,
  random,
  started,
  tool,
  toolTokens,
  watchInstances,
  writeWork,
} from './support.js';

watchInstances();
const { conditions, ScanError } = pkg;
const corpus = process.env.FORMULALEX_WEB_CALLS_CORPUS;
const wasmBytes = readFileSync(join(packageDir, 'formulalex.wasm'));
const wasm = await WebAssembly.compile(wasmBytes);
const BATCH = 8192;

const [readOnly] = dataSegments(wasmBytes);

// The texts the programs pick from, each in a file for the tool: formulas
// of every kind of piece (GBK and bytes that are no UTF-8 among them), the
// empty text, NULs, a byte-order mark, open strings and comments, and one
// of more than a batch of tokens.
const utf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });
const texts = [];
function addText(bytes) {
  const id = texts.length;
  let string = null;
  try {
    string = utf8.decode(bytes);
  } catch {
    // Bytes only.
  }
  texts.push({
    id,
    bytes,
    string,
    file: writeWork(`calls-${id}.fml`, bytes),
    marked: bytes[0] === 0xef && bytes[1] === 0xbb,
  });
}
{
  const next = random(20260103);
  for (let i = 0; i < 40; ++i) addText(formula(next, i % 2 === 0 ? 'utf8' : 'bytes'));
  for (const text of [
    '',
    '\0A\0',
    '\ufeffMA 五日线',
    '{open\ncomment',
    "'open string",
    '@'.repeat(40),
  ])
    addText(Buffer.from(text));
  addText(Buffer.from('MA5:=MA(CLOSE,5);{五日}\n'.repeat(700)));
  addText(Uint8Array.from([0xb6, 0xcc, 0xc6, 0xda, 0x3a, 0x3d, 0x35, 0xb6, 0x7d, 0x0a, 0x40]));
}
const stringTexts = texts.filter((t) => t.string !== null);
const files = texts.map((t) => t.file);

// The keyword lists a call may give (undefined: the default list), and the
// tool's options for each.  The package matches its lists in their UTF-8
// bytes, whatever bytes it scans; the tool matches them in a file's
// encoding, so it is told the files are UTF-8 (the tokens themselves are
// the same in every encoding).
const LISTS = [undefined, '', 'ma CLOSE x _y1 五日线 colorred stick'];
const listArgs = (k1, k2) => [
  '--encoding',
  'utf-8',
  ...(LISTS[k1] === undefined ? [] : ['--keywords1', LISTS[k1]]),
  ...(LISTS[k2] === undefined ? [] : ['--keywords2', LISTS[k2]]),
];
// How a text is scanned: 0 as a whole text, else continuing another in
// condition `mode - 1`.  The tool scans a file whole; a continued text in
// INITIAL is the whole text unless it begins with a byte-order mark (which
// the programs never ask for).
const START = [0, 0, 1, 2];
const byteTokens = new Map();
function expectedTokens(text, k1, k2, mode) {
  const key = `${k1} ${k2} ${START[mode]}`;
  if (!byteTokens.has(key)) byteTokens.set(key, toolTokens(files, START[mode], listArgs(k1, k2)));
  return byteTokens.get(key).get(text.file);
}
const unitTokens = new Map();
function expectedUnits(text, k1, k2, mode) {
  const key = `${text.id} ${k1} ${k2} ${START[mode]}`;
  if (!unitTokens.has(key)) {
    const map = byteMap(text.string);
    unitTokens.set(
      key,
      expectedTokens(text, k1, k2, mode).map((t) => ({
        code: t.code,
        name: t.name,
        ...map.token(t.offset, t.length),
      })),
    );
  }
  return unitTokens.get(key);
}

// The tool's problems of every file, by condition and how it was read.
const checks = new Map();
function expectedProblems(text, condition, read) {
  const key = `${condition} ${read}`;
  if (!checks.has(key)) {
    const args = ['--check', '--format', 'json', ...(read === 'guess' ? [] : ['--encoding', read])];
    if (condition !== 0) args.push('--start', ['', 'string', 'comment'][condition]);
    let out;
    try {
      out = execFileSync(tool, [...args, ...files], { encoding: 'utf8', maxBuffer: 1 << 28 });
    } catch (error) {
      if (error.status !== 1) throw error;
      out = error.stdout;
    }
    const byFile = new Map(files.map((f) => [f, []]));
    for (const line of out.split('\n')) {
      if (line === '') continue;
      const { file, ...record } = JSON.parse(line);
      byFile.get(file).push(record);
    }
    checks.set(key, byFile);
  }
  return checks.get(key).get(text.file);
}

const CANARY = texts[0];
const canaryProblems = () => expectedProblems(CANARY, 0, 'utf-8');

// The bad arguments and what they must give.
const BAD_SIZES = [
  [0, RangeError],
  [-1, RangeError],
  [NaN, RangeError],
  [1.5, RangeError],
  [-Infinity, RangeError],
  ['5', TypeError],
  [null, TypeError],
  [5n, TypeError],
];
const GOOD_SIZES = [undefined, 1, 2, 3, 7, 64, 1000, BATCH, BATCH + 1, 2 ** 32 + 1, Infinity];
const ENCODINGS = [
  [undefined, null],
  ['guess', 'guess'],
  ['utf-8', 'utf-8'],
  ['utf8', 'utf-8'],
  ['gbk', 'gbk'],
  ['cp936', 'gbk'],
  ['936', 'gbk'],
  [936, 'gbk'],
];
const BAD_ENCODINGS = ['toString', '__proto__', 'constructor', 'latin1', ''];
const ROOMS = [0, 64, 1024, 16384, 262144, 4 << 20];

class Reader {
  constructor(bytes) {
    this.bytes = bytes;
    this.at = 0;
  }

  get done() {
    return this.at >= this.bytes.length;
  }

  pick(n) {
    return this.at < this.bytes.length ? this.bytes[this.at++] % n : 0;
  }

  of(list) {
    return list[this.pick(list.length)];
  }
}

const isMemoryError = (e) =>
  e instanceof ScanError ||
  (e instanceof RangeError && /^formulalex: out of memory|more than 4 GB/.test(e.message));

// What the programs reached: calls whose result was checked against the
// tool, bad arguments refused, calls on scanners disposed or lost, calls
// refused for memory, restarts of the module.
let reached;
const startCounting = () => {
  reached = { checked: 0, refused: 0, dead: 0, memory: 0, restarts: 0, calls: 0 };
};

// One program: decodes and runs its calls on a fresh instance, checking
// each.  Throws with the calls made so far when one is wrong.
async function runProgram(bytes) {
  const fl = await pkg.load(wasm);
  const r = new Reader(bytes);
  const log = [];
  const scanners = [];
  let squeeze = null; // {record, release} while memory is taken
  let calls = 0;
  let made = 0; // scanners
  const squeezed = () => squeeze !== null && squeeze.record === host.latest;

  // Runs `call`; `bad` is the error class a bad argument must give (null:
  // none).  Returns {result} or {error}; a memory error is let through
  // only while memory is taken, and a restart only with a ScanError.
  const attempt = (what, call, bad = null) => {
    log.push(what);
    ++calls;
    ++reached.calls;
    const before = started.length;
    const wasSqueezed = squeezed();
    let outcome;
    try {
      outcome = { result: call() };
    } catch (error) {
      outcome = { error };
    }
    const restarted = started.length !== before;
    const { error } = outcome;
    if (error !== undefined) log[log.length - 1] += ` → ${error.name}: ${error.message}`;
    if (error !== undefined) {
      const expected = bad !== null && error instanceof bad && !(error instanceof ScanError);
      const memory = wasSqueezed && isMemoryError(error);
      assert.ok(expected || memory, `${what}: ${error.stack}`);
      assert.match(error.message, /^formulalex: /, what);
      outcome.memory = memory && !expected;
      if (outcome.memory) ++reached.memory;
      else if (bad === Error) ++reached.dead;
      else ++reached.refused;
    } else {
      assert.equal(bad, null, `${what} must throw a ${bad?.name}`);
    }
    if (restarted) {
      assert.ok(
        error instanceof ScanError && wasSqueezed,
        `${what} restarted the module: ${error?.stack}`,
      );
      ++reached.restarts;
      for (const m of scanners) m.lost = true;
      squeeze = null;
    }
    // The module is sound after every call.
    const { real, foreign } = host.latest;
    const data = new Uint8Array(real.memory.buffer, readOnly.offset, readOnly.bytes.length);
    assert.ok(
      Buffer.compare(data, readOnly.bytes) === 0,
      `${what}: the module's read-only data changed`,
    );
    assert.ok(
      new Int32Array(real.memory.buffer, 0, 256).every((w) => w === 0),
      `${what}: address 0 was written`,
    );
    assert.deepEqual(foreign, [], `${what}: a block was freed that the instance did not give out`);
    if (!squeezed())
      assert.deepEqual(asRecords(fl.check(CANARY.string)), canaryProblems(), `${what}: the canary`);
    return outcome;
  };

  // Keyword lists and condition of an options object, or a bad one.
  const options = (withCondition) => {
    const kind = r.pick(12);
    if (kind === 0) return { value: undefined, k: [0, 0], mode: 0 };
    if (kind === 1) return { value: null, k: [0, 0], mode: 0 };
    if (kind === 2) return { value: r.of([5, 'MA', true]), bad: TypeError };
    if (kind === 3)
      return {
        value: { [r.of(['keywords1', 'keywords2'])]: r.of(['A\0B', '\0']) },
        bad: RangeError,
      };
    if (kind === 4)
      return {
        value: { [r.of(['keywords1', 'keywords2'])]: r.of([7, ['MA'], {}]) },
        bad: TypeError,
      };
    if (kind === 5 && withCondition)
      return { value: { condition: r.of([3, -1, '1', 0.5]) }, bad: RangeError };
    const k = [r.pick(LISTS.length), r.pick(LISTS.length)];
    const value = {};
    if (k[0] !== 0 || r.pick(2)) value.keywords1 = LISTS[k[0]];
    if (k[1] !== 0 || r.pick(2)) value.keywords2 = LISTS[k[1]];
    let mode = 0;
    if (withCondition && r.pick(2)) {
      mode = 1 + r.pick(3);
      value.condition = START[mode];
    }
    return { value, k, mode };
  };
  const show = (v) => (typeof v === 'bigint' ? `${v}n` : (JSON.stringify(v) ?? String(v)));

  // The next batch of a scanner's model: the tokens it must hand out, or
  // null when they are not known (after a failure, or lists or condition
  // changed in the middle of a text).
  const rest = (m, units) => {
    if (m.unknown) return null;
    if (m.text === null) return [];
    const want = units
      ? expectedUnits(m.text, m.k[0], m.k[1], m.mode)
      : expectedTokens(m.text, m.k[0], m.k[1], m.mode).map((t) => ({
          code: t.code,
          name: t.name,
          from: t.offset,
          to: t.offset + t.length,
        }));
    return want.slice(m.pos);
  };
  // The model of a scanner just made, with keyword lists k: no text yet.
  const modelOf = (s, k) => ({
    id: ++made,
    s,
    k,
    text: null,
    asString: false,
    mode: 0,
    pos: 0,
    unknown: false,
    disposed: false,
    lost: false,
  });
  // A scanner to call: one in four of all made (disposed and lost ones
  // too), else a live one, made when there is none.
  const liveModel = () => {
    const live = scanners.filter((m) => !m.disposed && !m.lost);
    if (r.pick(4) === 0 && scanners.length > 0) return scanners[r.pick(scanners.length)];
    if (live.length > 0) return live[r.pick(live.length)];
    const { result } = attempt('createScanner()', () => fl.createScanner());
    if (result === undefined) return null;
    const m = modelOf(result, [0, 0]);
    scanners.push(m);
    return m;
  };
  const gone = (m) =>
    m.disposed
      ? /the scanner was disposed/
      : m.lost
        ? /lost when the module was started again/
        : null;
  // A call on a scanner: a disposed or lost one throws a plain Error (after
  // the arguments are checked).
  const onScanner = (m, call_, call, bad, then) => {
    const what = `scanner ${m.id}: ${call_}`;
    const dead = bad === null ? gone(m) : null;
    const outcome = attempt(what, call, dead !== null ? Error : bad);
    if (dead !== null && outcome.error !== undefined && !outcome.memory)
      assert.match(outcome.error.message, dead, what);
    if (dead === null && outcome.error === undefined) then?.(outcome.result);
    if (outcome.memory) m.unknown = true;
    return outcome;
  };
  const checkBatch = (m, what, got, raw, most) => {
    assert.ok(got.length <= most, what);
    const want = rest(m, !raw && m.asString);
    if (want !== null) {
      assert.deepEqual(got, want.slice(0, got.length), what);
      assert.equal(got.length, Math.min(want.length, most), `${what}: the batch's size`);
      ++reached.checked;
    }
    m.pos += got.length;
  };

  const OPS = [
    // tokenize and tokenizeBytes
    () => {
      const text = r.of(stringTexts);
      const o = options(true);
      const mode = text.marked && o.mode === 1 ? 0 : o.mode;
      if (mode !== o.mode) delete o.value.condition;
      const { result } = attempt(
        `tokenize(#${text.id}, ${show(o.value)})`,
        () => fl.tokenize(text.string, o.value),
        o.bad ?? null,
      );
      if (result === undefined) return;
      assert.deepEqual(result, expectedUnits(text, o.k[0], o.k[1], mode), `tokenize #${text.id}`);
      ++reached.checked;
    },
    () => {
      const text = r.of(texts);
      const o = options(true);
      const mode = text.marked && o.mode === 1 ? 0 : o.mode;
      if (mode !== o.mode) delete o.value.condition;
      const { result } = attempt(
        `tokenizeBytes(#${text.id}, ${show(o.value)})`,
        () => fl.tokenizeBytes(text.bytes, o.value),
        o.bad ?? null,
      );
      if (result === undefined) return;
      assert.deepEqual(
        result.map((t) => ({ offset: t.from, length: t.to - t.from, code: t.code, name: t.name })),
        expectedTokens(text, o.k[0], o.k[1], mode),
        `tokenizeBytes #${text.id}`,
      );
      ++reached.checked;
    },
    // check and checkBytes
    () => {
      const asString = r.pick(2) === 0;
      const text = asString ? r.of(stringTexts) : r.of(texts);
      const condition = r.pick(3);
      const value = {};
      let bad = null;
      let read;
      if (r.pick(8) === 0) {
        value.encoding = r.of(BAD_ENCODINGS);
        bad = RangeError;
      } else {
        const [name, reads] = r.of(ENCODINGS);
        if (name !== undefined) value.encoding = name;
        read = reads ?? (asString ? 'utf-8' : 'guess');
      }
      if (condition !== 0 || r.pick(2)) value.condition = condition;
      const what = `${asString ? 'check' : 'checkBytes'}(#${text.id}, ${show(value)})`;
      const { result } = attempt(
        what,
        () => (asString ? fl.check(text.string, value) : fl.checkBytes(text.bytes, value)),
        bad,
      );
      if (result === undefined) return;
      const want = expectedProblems(text, condition, read);
      assert.deepEqual(asRecords(result), want, what);
      const map = asString ? byteMap(text.string) : null;
      for (const p of result) {
        const range = map
          ? map.range(p.offset, p.length)
          : { from: p.offset, to: p.offset + p.length };
        assert.deepEqual({ from: p.from, to: p.to }, range, what);
      }
      ++reached.checked;
    },
    // a new scanner
    () => {
      const o = options(false);
      const { result } = attempt(
        `createScanner(${show(o.value)})`,
        () => fl.createScanner(o.value),
        o.bad ?? null,
      );
      if (result === undefined) return;
      if (scanners.length >= 8) attempt('dispose()', () => scanners.shift().s.dispose());
      scanners.push(modelOf(result, o.k));
    },
    // a scanner's text
    () => {
      const m = liveModel();
      if (m === null) return;
      const asString = r.pick(2) === 0;
      const text = asString ? r.of(stringTexts) : r.of(texts);
      if (r.pick(16) === 0) {
        onScanner(m, `setText(42)`, () => m.s.setText(42), TypeError);
        return;
      }
      onScanner(
        m,
        `${asString ? 'setText' : 'setBytes'}(#${text.id})`,
        () => (asString ? m.s.setText(text.string) : m.s.setBytes(text.bytes)),
        null,
        () => {
          Object.assign(m, { text, asString, mode: 0, pos: 0, unknown: false });
        },
      );
    },
    () => {
      const m = liveModel();
      if (m === null) return;
      const bad = r.pick(8) === 0;
      const condition = bad ? r.of([3, -1, '0']) : r.pick(3);
      onScanner(
        m,
        `begin(${show(condition)})`,
        () => m.s.begin(condition),
        bad ? RangeError : null,
        () => {
          if (m.pos === 0 && !(condition === 0 && m.text?.marked)) m.mode = 1 + condition;
          else m.unknown = true;
        },
      );
    },
    // batches
    () => {
      const m = liveModel();
      if (m === null) return;
      const raw = r.pick(2) === 0;
      const [max, bad] = r.pick(6) === 0 ? r.of(BAD_SIZES) : [r.of(GOOD_SIZES), null];
      const what = `${raw ? 'nextRaw' : 'next'}(${show(max)})`;
      onScanner(
        m,
        what,
        () => (raw ? m.s.nextRaw(max) : m.s.next(max)),
        bad,
        (result) => {
          const most = max === undefined ? BATCH : Math.min(max, BATCH);
          let got;
          if (raw) {
            got = Array.from({ length: result.count }, (_, i) => {
              const code = result.codes[i];
              return {
                code,
                name: pkg.tokenTable[code].name,
                from: result.offsets[i],
                to: result.offsets[i] + result.lengths[i],
              };
            });
          } else got = result;
          checkBatch(m, what, got, raw, most);
        },
      );
    },
    () => {
      const m = liveModel();
      if (m === null) return;
      onScanner(
        m,
        'tokens()',
        () => m.s.tokens(),
        null,
        (result) => checkBatch(m, 'tokens()', result, false, Infinity),
      );
    },
    // the condition, reset, lists, dispose
    () => {
      const m = liveModel();
      if (m === null) return;
      onScanner(
        m,
        'condition',
        () => m.s.condition,
        null,
        (condition) => {
          assert.ok(Object.values(conditions).includes(condition), `condition ${condition}`);
          if (!m.unknown && m.pos === 0 && m.text !== null)
            assert.equal(condition, START[m.mode], 'condition before the first token');
        },
      );
      assert.equal(m.s.lost, m.disposed || m.lost, 'lost');
    },
    () => {
      const m = liveModel();
      if (m === null) return;
      onScanner(
        m,
        'reset()',
        () => m.s.reset(),
        null,
        () => Object.assign(m, { text: null, pos: 0, mode: 0, unknown: false }),
      );
    },
    () => {
      const m = liveModel();
      if (m === null) return;
      const o = options(false);
      onScanner(
        m,
        `setKeywords(${show(o.value)})`,
        () => m.s.setKeywords(o.value),
        o.bad ?? null,
        () => {
          m.k = o.k;
          if (m.pos > 0) m.unknown = true;
        },
      );
    },
    () => {
      const m = liveModel();
      if (m === null) return;
      attempt(`scanner ${m.id}: dispose()`, () => m.s.dispose());
      m.disposed = true;
      assert.equal(m.s.lost, true);
    },
    // memory taken and given back
    () => {
      if (squeeze !== null) {
        log.push('memory given back');
        if (squeezed()) squeeze.release();
        squeeze = null;
        return;
      }
      const room = r.of(ROOMS);
      log.push(`memory taken but ${room} bytes`);
      squeeze = { record: host.latest, release: fill(host.latest, room) };
    },
  ];

  try {
    while (!r.done) OPS[r.pick(OPS.length)]();
    if (squeezed()) squeeze.release();
    squeeze = null;
    for (const m of scanners) attempt('dispose()', () => m.s.dispose());
    assert.deepEqual(asRecords(fl.check(CANARY.string)), canaryProblems(), 'the canary at the end');
  } catch (error) {
    error.message = `${error.message}\n  after the calls:\n    ${log.slice(-30).join('\n    ')}`;
    throw error;
  }
  return calls;
}

function run(name, bytes) {
  return runProgram(bytes).catch((error) => {
    const path = writeWork(`failed-${name.replace(/\.bin$/, '')}.bin`, bytes);
    error.message = `program ${name} (its bytes: ${path}): ${error.message}`;
    throw error;
  });
}

test('the committed programs run as they must', async () => {
  assert.ok(corpus, 'FORMULALEX_WEB_CALLS_CORPUS is set');
  startCounting();
  const names = readdirSync(corpus).sort();
  assert.ok(names.length >= 8, `${names.length} programs in ${corpus}`);
  let calls = 0;
  for (const name of names) {
    calls += await run(name, readFileSync(join(corpus, name)));
    globalThis.gc();
  }
  assert.ok(calls > 500, `${calls} calls`);
});

test('seeded random programs run as they must', async (t) => {
  const programs = Number(process.env.FORMULALEX_WEB_CALLS ?? 48);
  const seed = Number(process.env.FORMULALEX_WEB_SEED ?? 1);
  startCounting();
  let calls = 0;
  for (let i = 0; i < programs; ++i) {
    const next = random(seed * 100003 + i);
    const bytes = Uint8Array.from({ length: 200 + next(800) }, () => next(256));
    calls += await run(`seed-${seed}-${i}`, bytes);
    if (i % 8 === 7) globalThis.gc();
  }
  t.diagnostic(`${programs} programs: ${JSON.stringify(reached)}`);
  assert.ok(calls >= programs * 50, `${calls} calls`);
  // Every kind of outcome was reached, and most results were checked.
  for (const [kind, count] of Object.entries(reached))
    assert.ok(count > 0, `no call reached ${kind}`);
  assert.ok(reached.checked > reached.calls / 5, JSON.stringify(reached));
});
