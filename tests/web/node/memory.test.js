// SPDX-License-Identifier: MIT
// The module's memory as a hostile host leaves it.  Nearly full, at every
// allocation that JavaScript reaches: a RangeError or a ScanError, never a
// wrong result, and the instance sound after it (its read-only data as the
// module file has it, its messages, tokens and problems the tool's).  A
// write to address 0; a trap in the middle of a call, after which nothing
// of the old instance is freed in the fresh one; a host that cannot start
// an instance.  Run with --expose-gc, and with a host that gives a module
// 32 MiB (--wasm-max-mem-pages=512) rather than the 4 GB it may grow to:
// the same module and package, whose memory is full sooner.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import test from 'node:test';

import {
  asRecords,
  dataSegments,
  fill,
  host,
  packageDir,
  pkg,
  standInModule,
  started,
  toolCheck,
  toolTokens,
  watchInstances,
  writeWork,
} from './support.js';

watchInstances();
const { ScanError } = pkg;
const wasmBytes = readFileSync(join(packageDir, 'formulalex.wasm'));
const wasm = await WebAssembly.compile(wasmBytes);

const [readOnly] = dataSegments(wasmBytes);
assert.ok(
  readOnly.offset >= 1024 && readOnly.bytes.length > 10000,
  'the read-only data begins after the first kilobyte',
);

// What a sound instance answers, from the tool: the problems and tokens
// of a small text, worded by the module's static data; and the failure
// message of a list too long, also the module's.
const CANARY = "MA5:=MA(CLOSE,5);@'open";
const canaryFile = writeWork('canary.fml', CANARY);
const canaryProblems = toolCheck(canaryFile);
const canaryTokens = toolTokens([canaryFile]).get(canaryFile);
const TOO_LONG = 'A '.repeat(2_100_000);

function assertSound(fl, record = host.latest) {
  const memory = new Uint8Array(record.real.memory.buffer, readOnly.offset, readOnly.bytes.length);
  assert.ok(
    Buffer.compare(memory, readOnly.bytes) === 0,
    'the read-only data of the module is unchanged',
  );
  assert.deepEqual(
    new Uint8Array(record.real.memory.buffer, 0, 1024).every((b) => b === 0),
    true,
    'address 0 is untouched',
  );
  assert.deepEqual(record.foreign, [], 'no block freed that the instance did not give out');
  assert.deepEqual(asRecords(fl.check(CANARY)), canaryProblems);
  assert.deepEqual(
    fl
      .tokenize(CANARY)
      .map((t) => ({ offset: t.from, length: t.to - t.from, code: t.code, name: t.name })),
    canaryTokens,
  );
}

function assertTooLong(fl) {
  assert.throws(
    () => fl.createScanner({ keywords1: TOO_LONG }),
    (e) =>
      e instanceof RangeError &&
      e.message ===
        'formulalex: keywords1 is 4200000 bytes long: a keyword list holds 4194304 at most',
  );
}

const MANY = '@'.repeat(6000); // 6,000 problems, each with its message
const WORDS = Array.from({ length: 3000 }, (_, i) => `W${i}`).join(' ');
const LINE = 'MA5:=MA(CLOSE,5);{五日}\n';
const TEXT = LINE.repeat(1200); // 15,600 tokens: more than one batch
const GBK = Uint8Array.from({ length: 3000 }, (_, i) => [0xb6, 0xcc, 0x40][i % 3]); // GBK, guessed, with problems
const tokensOf = (scanner) => {
  const all = [];
  for (let batch = scanner.nextRaw(); batch.count > 0; batch = scanner.nextRaw())
    for (let i = 0; i < batch.count; ++i)
      all.push([batch.codes[i], batch.offsets[i], batch.lengths[i]]);
  return all;
};

// Each JavaScript road into the module's allocations: `ready` (before the
// memory is taken) makes what the call needs, `call` runs under pressure.
const ROADS = [
  { name: 'check', call: (fl) => fl.check(MANY) },
  { name: 'checkBytes, GBK guessed', call: (fl) => fl.checkBytes(GBK) },
  { name: 'tokenize, its scanner made', call: (fl) => fl.tokenize(TEXT) },
  {
    name: 'tokenizeBytes with lists',
    call: (fl) => fl.tokenizeBytes(Buffer.from(TEXT), { keywords1: WORDS }),
  },
  {
    name: 'createScanner with lists',
    call: (fl) => {
      const s = fl.createScanner({ keywords1: WORDS, keywords2: 'DRAWTEXT' });
      try {
        return s.setText('W5 W2999 MA DRAWTEXT').tokens();
      } finally {
        s.dispose();
      }
    },
  },
  { name: 'setText', ready: (fl) => fl.createScanner(), call: (fl, s) => s.setText(TEXT).tokens() },
  {
    name: 'setBytes',
    ready: (fl) => fl.createScanner(),
    call: (fl, s) => tokensOf(s.setBytes(GBK)),
  },
  {
    name: 'setKeywords',
    ready: (fl) => fl.createScanner(),
    call: (fl, s) => s.setKeywords({ keywords1: WORDS }).setText('W5 W2999 MA').tokens(),
  },
  {
    name: "nextRaw's arrays",
    ready: (fl) => fl.createScanner().setText(TEXT),
    call: (fl, s) => tokensOf(s),
    inside: false,
  },
];

// A call's outcome under pressure: its result, or what it threw.
function attempt(fl, road, room) {
  const state = road.ready?.(fl);
  const record = host.latest;
  const count = started.length;
  const release = fill(record, room);
  let outcome;
  try {
    outcome = { result: road.call(fl, state) };
  } catch (error) {
    outcome = { error };
  }
  release();
  outcome.restarted = started.length !== count;
  return outcome;
}

// Every distinct way a call can fail as its memory shrinks: the outcome
// (success, or the error's class and message) is a step function of the
// free room, so the rooms between two outcomes are halved until the step
// is found.  Each room is tried on a fresh instance, whose memory is then
// given back, and the instance that answered must be sound after it.
async function explore(road) {
  const sound = await pkg.load(wasm);
  const want = road.call(sound, road.ready?.(sound));
  const seen = new Map();
  const tried = new Map();
  let runs = 0;
  const signature = async (room) => {
    if (tried.has(room)) return tried.get(room);
    if (++runs % 32 === 0) globalThis.gc();
    const fl = await pkg.load(wasm);
    const { result, error, restarted } = attempt(fl, road, room);
    let sig;
    if (error === undefined) {
      assert.deepEqual(result, want, `${road.name} with ${room} bytes free`);
      sig = 'ok';
    } else {
      assert.ok(
        error instanceof RangeError || error instanceof ScanError,
        `${road.name}, ${room} bytes: ${error.stack}`,
      );
      assert.match(error.message, /^formulalex: /);
      // A RangeError is the package's own refusal, before the module was
      // asked: the instance goes on.  A trap starts a fresh one.
      if (error instanceof RangeError) assert.equal(restarted, false, error.message);
      if (restarted)
        assert.match(error.message, /out of memory: \d+ bytes wanted\) and was started again$/);
      sig = `${error.name}: ${error.message}`;
    }
    assertSound(fl);
    assert.deepEqual(road.call(fl, road.ready?.(fl)), want, `${road.name} after ${sig}`);
    seen.set(sig, (seen.get(sig) ?? 0) + 1);
    tried.set(room, sig);
    return sig;
  };
  let high = 1024;
  while ((await signature(high)) !== 'ok') {
    high *= 2;
    assert.ok(high < 1 << 28, `${road.name} never succeeds`);
  }
  const steps = [];
  const halve = async (low, lowSig, top, topSig) => {
    if (lowSig === topSig) return;
    if (top - low <= 1) {
      steps.push(top);
      return;
    }
    const middle = Math.floor((low + top) / 2);
    const middleSig = await signature(middle);
    await halve(low, lowSig, middle, middleSig);
    await halve(middle, middleSig, top, topSig);
  };
  await halve(0, await signature(0), high, 'ok');
  return { seen, steps, runs };
}

for (const road of ROADS) {
  test(`memory nearly full: ${road.name} fails cleanly at every allocation, and the instance is sound after it`, async (t) => {
    const { seen, steps, runs } = await explore(road);
    const failures = [...seen.keys()].filter((s) => s !== 'ok');
    t.diagnostic(`${runs} rooms tried, ${steps.length} steps: ${failures.join('; ')}`);
    // The package's own allocations refuse with a RangeError; every one
    // inside the module (all but the batch arrays' road) traps, and is a
    // ScanError.
    assert.ok(
      failures.some((s) => s.startsWith('RangeError')),
      failures.join('\n'),
    );
    if (road.inside !== false) {
      assert.ok(
        failures.some((s) => s.startsWith('ScanError')),
        failures.join('\n'),
      );
      assert.ok(steps.length >= 3, `${steps.length} steps`);
    }
    const fl = await pkg.load(wasm);
    assertTooLong(fl);
    assertSound(fl);
  });
}

test('setKeywords refused for memory leaves both lists as they were', async () => {
  // Room for the copy of the short first list but not of the long second:
  // the first must not be loaded alone.  (With a little more room the
  // package's copies fit but the keyword sets do not: a trap, and the
  // scanner is lost.)
  const fl = await pkg.load(wasm);
  const text = 'OLD1 OLD2 NEW1 NEW2';
  const old = { keywords1: 'OLD1', keywords2: 'OLD2' };
  const before = fl.tokenize(text, old);
  const lists = { keywords1: 'NEW1', keywords2: `NEW2 ${'Y'.repeat(4000)}` };
  const after = fl.tokenize(text, lists);
  const refused = new Set();
  for (let room = 0; ; room += 256) {
    const s = fl.createScanner(old);
    const release = fill(host.latest, room);
    let error;
    try {
      s.setKeywords(lists);
    } catch (e) {
      error = e;
    }
    release();
    if (error === undefined) {
      assert.deepEqual(s.setText(text).tokens(), after);
      break;
    }
    refused.add(error.name);
    if (error instanceof ScanError) assert.equal(s.lost, true, error.message);
    else {
      assert.ok(error instanceof RangeError, error.stack);
      assert.deepEqual(s.setText(text).tokens(), before, `${room} bytes free: ${error.message}`);
    }
    s.dispose();
  }
  assert.ok(refused.has('RangeError'), [...refused].join());
  assertSound(fl);
});

test('a write to address 0 gives the instance up, as a trap does', async () => {
  // The real module: something wrote to its first kilobyte between calls.
  const fl = await pkg.load(wasm);
  const s = fl.createScanner();
  const before = started.length;
  new Uint8Array(host.latest.real.memory.buffer)[8] = 0x41;
  assert.throws(
    () => fl.tokenize('A'),
    (e) =>
      e instanceof ScanError && /it wrote to address 0\) and was started again/.test(e.message),
  );
  assert.equal(started.length, before + 1);
  assert.equal(s.lost, true);
  assertSound(fl);
  // A stand-in whose batch call writes to address 0 and returns as if all
  // were well.
  const stand = await pkg.load(
    standInModule({
      formulalex_web_alloc: [0x41, 0x80, 0x08],
      formulalex_create: [0x41, 0x08],
      // i32.const 0, i32.const 0x41, i32.store8, i32.const 0
      formulalex_next_tokens: [0x41, 0x00, 0x41, 0xc1, 0x00, 0x3a, 0x00, 0x00, 0x41, 0x00],
    }),
  );
  assert.throws(
    () => stand.tokenize('A'),
    (e) => e instanceof ScanError && /address 0/.test(e.message),
  );
  assert.deepEqual(
    new Uint8Array(host.latest.real.memory.buffer, 0, 1024).every((b) => b === 0),
    true,
  );
});

test('a trap in the middle of a call frees nothing of the old instance in the fresh one', async () => {
  // Each export traps once, in the calls that hold a block of the module
  // when it is called; the error is a ScanError, the fresh instance is
  // sound, and it never frees a block it did not give out.
  const fl = await pkg.load(wasm);
  const calls = [
    ['formulalex_check', () => fl.check('A@')],
    ['formulalex_check', () => fl.checkBytes(Buffer.from('A@'))],
    ['formulalex_problem_count', () => fl.check('A@')],
    ['formulalex_set_text', () => fl.tokenize('A B')],
    ['formulalex_set_text', () => fl.createScanner().setBytes(Buffer.from('A B'))],
    ['formulalex_set_keywords', () => fl.createScanner({ keywords1: 'A' })],
    ['formulalex_set_keywords', () => fl.tokenize('A', { keywords1: 'B' })],
    ['formulalex_next_tokens', () => fl.createScanner().setText('A B').tokens()],
    ['formulalex_web_alloc', () => fl.check('A@')],
    ['formulalex_create', () => fl.createScanner()],
  ];
  for (const [name, call] of calls) {
    const before = started.length;
    host.trapNext(name);
    assert.throws(
      call,
      (e) => e instanceof ScanError && /failed \(unreachable/.test(e.message),
      name,
    );
    assert.equal(host.armed, null, `${name} was called`);
    assert.equal(started.length, before + 1);
    assertSound(fl);
  }
});

test('a host that cannot start an instance: load() fails, and a restart that fails is tried again by the next call', async () => {
  host.refuse(1);
  await assert.rejects(
    pkg.load(wasm),
    (e) => e instanceof RangeError && /Cannot allocate Wasm memory/.test(e.message),
  );
  // The start takes nothing of the module's heap, so a full one cannot
  // stop it: only the host's refusal of the whole instance can.
  const fl = await pkg.load(wasm);
  assert.equal(host.latest.live.size, 0);
  const s = fl.createScanner().setText('A B');
  // The trap's restart is refused: the old instance is given up all the
  // same, and the error says that the next call starts one.
  host.refuse(1);
  host.trapNext('formulalex_next_tokens');
  assert.throws(
    () => s.tokens(),
    (e) =>
      e instanceof ScanError &&
      /could not be started again \(.*Cannot allocate Wasm memory.*\); the next call tries once more/.test(
        e.message,
      ),
  );
  assert.equal(s.lost, true);
  assert.throws(() => s.setText('A'), /lost when the module was started again/);
  // Refused once more, then started.
  host.refuse(1);
  assert.throws(
    () => fl.tokenize('A'),
    (e) => e instanceof RangeError && /Cannot allocate Wasm memory/.test(e.message),
  );
  assert.equal(fl.createScanner().setText('A B').tokens().length, 3);
  assertSound(fl);
});
