// SPDX-License-Identifier: MIT
// UTF-16 offsets around surrogate pairs, bad input (a clear error or sound
// tokens, and the instance sound after it), batch sizes and each scanner's
// own batch, huge texts, and the memory of many scanners.  Run with
// --expose-gc.
import assert from 'node:assert/strict';
import test from 'node:test';

import { pkg, standInModule } from './support.js';

const fl = await pkg.load();
const { conditions } = pkg;

// The tokens tile the text: each starts where the one before ended (one
// that holds no character's first byte is empty), and they end at its end.
function assertTiles(tokens, length) {
  let at = 0;
  for (const t of tokens) {
    assert.ok(t.from === at && t.to >= t.from, JSON.stringify(t));
    at = t.to;
  }
  assert.equal(at, length);
}

test('offsets are UTF-16 units around surrogate pairs', () => {
  const cases = [
    // text, [name, from, to]...
    ['😀', [['TOKEN_NAME', 0, 2]]],
    ['A😀B', [['TOKEN_NAME', 0, 4]]],
    [
      '1;😀;2',
      [
        ['TOKEN_NUMBER', 0, 1],
        ['TOKEN_OPERATOR', 1, 2],
        ['TOKEN_NAME', 2, 4],
        ['TOKEN_OPERATOR', 4, 5],
        ['TOKEN_NUMBER', 5, 6],
      ],
    ],
    [
      "'😀'x",
      [
        ['TOKEN_STRING', 0, 1],
        ['TOKEN_STRING', 1, 3],
        ['TOKEN_STRING_END', 3, 4],
        ['TOKEN_NAME', 4, 5],
      ],
    ],
    [
      '{𝄞}@',
      [
        ['TOKEN_COMMENT', 0, 1],
        ['TOKEN_COMMENT', 1, 3],
        ['TOKEN_COMMENT_END', 3, 4],
        ['TOKEN_INVALID', 4, 5],
      ],
    ],
    [
      '五日:=1',
      [
        ['TOKEN_NAME', 0, 2],
        ['TOKEN_OPERATOR', 2, 4],
        ['TOKEN_NUMBER', 4, 5],
      ],
    ],
  ];
  for (const [text, want] of cases)
    assert.deepEqual(
      fl.tokenize(text).map((t) => [t.name, t.from, t.to]),
      want,
      text,
    );
  // No offset falls between the two halves of a pair.
  const text = '😀1😀;😀"😀\n{😀}//😀\n5😀@😀';
  const tokens = fl.tokenize(text);
  assertTiles(tokens, text.length);
  for (const t of tokens)
    for (const at of [t.from, t.to])
      assert.ok(
        at === 0 || at === text.length || (text.charCodeAt(at) & 0xfc00) !== 0xdc00,
        `${at}`,
      );
});

test('a character belongs to the token that holds its first byte', () => {
  const cases = [
    // é (C3 A9) then 中 (E4 B8 AD): read as pairs, C3A9 E4B8 is one name
    // and AD alone begins no token: 中 is the name's, the invalid token is
    // empty, at the character after it.
    [
      'é中',
      [
        ['TOKEN_NAME', 0, 2],
        ['TOKEN_INVALID', 2, 2],
      ],
    ],
    [
      'é中;',
      [
        ['TOKEN_NAME', 0, 2],
        ['TOKEN_INVALID', 2, 2],
        ['TOKEN_OPERATOR', 2, 3],
      ],
    ],
    // The same after a surrogate pair: units, not characters.
    [
      '😀;é中;',
      [
        ['TOKEN_NAME', 0, 2],
        ['TOKEN_OPERATOR', 2, 3],
        ['TOKEN_NAME', 3, 5],
        ['TOKEN_INVALID', 5, 5],
        ['TOKEN_OPERATOR', 5, 6],
      ],
    ],
  ];
  for (const [text, want] of cases) {
    const tokens = fl.tokenize(text);
    assert.deepEqual(
      tokens.map((t) => [t.name, t.from, t.to]),
      want,
      text,
    );
    assertTiles(tokens, text.length);
  }
  // Its problem marks the whole of 中.
  assert.deepEqual(
    fl.check('é中;').map((p) => [p.kind, p.from, p.to]),
    [['invalid-token', 1, 2]],
  );
});

test('a byte-order mark begins a whole text as a blank, and is text in one that continues another', () => {
  const text = '\ufeffMA';
  const names = (tokens) => tokens.map((t) => [t.name, t.from, t.to]);
  assert.deepEqual(names(fl.tokenize(text)), [
    ['TOKEN_SPACE', 0, 1],
    ['TOKEN_KEYWORD1', 1, 3],
  ]);
  assert.deepEqual(names(fl.tokenizeBytes(Buffer.from(text))), [
    ['TOKEN_SPACE', 0, 3],
    ['TOKEN_KEYWORD1', 3, 5],
  ]);
  // A condition given says that the text continues another.
  const continued = names(fl.tokenize(text, { condition: conditions.INITIAL }));
  assert.equal(continued.length, 1);
  assert.equal(continued[0][0], 'TOKEN_NAME');
  const s = fl.createScanner();
  assert.deepEqual(names(s.setText(text).tokens()), names(fl.tokenize(text)));
  assert.deepEqual(names(s.setText(text).begin(conditions.INITIAL).tokens()), continued);
  // Only at the very start.
  assert.deepEqual(names(s.setText(` ${text}`).tokens()).slice(0, 1), [['TOKEN_SPACE', 0, 1]]);
  assert.equal(names(s.setText(` ${text}`).tokens())[1][0], 'TOKEN_NAME');
  s.dispose();
});

test('a lone surrogate is scanned as U+FFFD, with sound offsets', () => {
  for (const lone of ['\ud800', '\udc00']) {
    const text = `A${lone}B;${lone}`;
    const tokens = fl.tokenize(text);
    const replaced = fl.tokenize(text.replaceAll(lone, '\ufffd'));
    assert.deepEqual(tokens, replaced);
    assertTiles(tokens, text.length);
  }
  assert.deepEqual(fl.check('\ud800@'), fl.check('\ufffd@'));
});

test('bad arguments are clear errors, and the instance goes on', () => {
  const bad = [
    [() => fl.tokenize(42), TypeError, /text must be a string/],
    [() => fl.tokenize(null), TypeError, /text must be a string/],
    [() => fl.tokenize('A', { keywords1: ['MA'] }), TypeError, /keywords1 must be a string/],
    [() => fl.tokenize('A', { keywords2: 7 }), TypeError, /keywords2 must be a string/],
    [() => fl.tokenize('A', { condition: 3 }), RangeError, /condition must be/],
    [() => fl.tokenize('A', { condition: '1' }), RangeError, /condition must be/],
    [() => fl.tokenizeBytes('A'), TypeError, /Uint8Array/],
    [() => fl.check({}), TypeError, /text must be a string/],
    [
      () => fl.checkBytes(new Uint8Array(1), { encoding: 'latin1' }),
      RangeError,
      /encoding must be/,
    ],
    [() => fl.createScanner({ keywords1: {} }), TypeError, /keywords1 must be a string/],
    // The library reads a list up to a NUL: one would cut it.
    [
      () => fl.tokenize('A', { keywords1: 'MA\0CLOSE' }),
      RangeError,
      /keywords1 holds a NUL character/,
    ],
    [
      () => fl.tokenizeBytes(Buffer.from('A'), { keywords2: '\0' }),
      RangeError,
      /keywords2 holds a NUL character/,
    ],
    [
      () => fl.createScanner({ keywords2: 'DRAWTEXT\0' }),
      RangeError,
      /keywords2 holds a NUL character/,
    ],
    [
      () => fl.createScanner().setKeywords({ keywords1: 'A B\0C' }),
      RangeError,
      /keywords1 holds a NUL character/,
    ],
    // A list past the library's bound, told before it is copied in: in
    // UTF-8 bytes, so a Chinese list reaches it at a third of the length.
    [
      () => fl.tokenize('A', { keywords2: 'A'.repeat(pkg.maxWordList + 1) }),
      RangeError,
      /keywords2 is 4194305 bytes long: a keyword list holds 4194304 at most/,
    ],
    [
      () => fl.createScanner({ keywords1: '\u4e2d'.repeat(Math.floor(pkg.maxWordList / 3) + 1) }),
      RangeError,
      /keywords1 is 4194306 bytes long/,
    ],
    // Encodings are looked up by their own names, not the object's.
    ...['toString', '__proto__', 'constructor', 'valueOf', 'hasOwnProperty', ''].map((encoding) => [
      () => fl.checkBytes(new Uint8Array(1), { encoding }),
      RangeError,
      /encoding must be/,
    ]),
    [() => fl.check('A', { encoding: 'toString' }), RangeError, /encoding must be/],
    // Options are an object (or null or undefined, for none).
    [() => fl.tokenize('A', 5), TypeError, /options must be an object/],
    [() => fl.tokenizeBytes(Buffer.from('A'), 'keywords'), TypeError, /options must be an object/],
    [() => fl.check('A', true), TypeError, /options must be an object/],
    [() => fl.checkBytes(Buffer.from('A'), 1), TypeError, /options must be an object/],
    [() => fl.createScanner('MA'), TypeError, /options must be an object/],
    [() => fl.createScanner().setKeywords(7), TypeError, /options must be an object/],
  ];
  for (const [call, type, message] of bad) {
    assert.throws(call, (e) => e instanceof type && message.test(e.message));
    assert.deepEqual(
      fl.tokenize('MA').map((t) => t.name),
      ['TOKEN_KEYWORD1'],
    );
  }
});

test('every name of an encoding reads as it says', () => {
  const gbk = Uint8Array.from([0xb6, 0xcc, 0x40]);
  const cases = [
    [undefined, 'gbk'],
    ['guess', 'gbk'],
    ['utf-8', 'utf-8'],
    ['utf8', 'utf-8'],
    ['gbk', 'gbk'],
    ['cp936', 'gbk'],
    ['936', 'gbk'],
    [936, 'gbk'],
  ];
  for (const [encoding, read] of cases)
    assert.equal(fl.checkBytes(gbk, { encoding }).encoding, read, String(encoding));
});

test('null options are no options', () => {
  const text = 'MA(CLOSE,5)@ DRAWTEXT';
  const bytes = Buffer.from(text);
  assert.deepEqual(fl.tokenize(text, null), fl.tokenize(text));
  assert.deepEqual(fl.tokenizeBytes(bytes, null), fl.tokenizeBytes(bytes));
  assert.deepEqual(fl.check(text, null), fl.check(text));
  assert.deepEqual(fl.checkBytes(bytes, null), fl.checkBytes(bytes));
  const s = fl.createScanner(null);
  assert.deepEqual(s.setText(text).tokens(), fl.tokenize(text));
  assert.deepEqual(
    s.setKeywords({ keywords1: '' }).setKeywords(null).setText(text).tokens(),
    fl.tokenize(text),
  );
  s.dispose();
});

test('a batch size is a whole number from 1 up, more than 8192 is 8192, and no other scanner is touched', () => {
  const text = 'MA5:=MA(CLOSE,5);{五日}\n'.repeat(1000); // 13,000 tokens: more than a batch
  const want = fl.tokenize(text);
  assert.equal(want.length, 13000);
  // Fifty other scanners midway through texts of their own.
  const others = Array.from({ length: 50 }, (_, i) => {
    const own = `W${i} `.repeat(3000 + i);
    const scanner = fl.createScanner().setText(own);
    return { scanner, own, first: scanner.next(100 + i) };
  });
  const s = fl.createScanner();
  const bad = [
    [-1, RangeError],
    [0, RangeError],
    [NaN, RangeError],
    [0.5, RangeError],
    [1.5, RangeError],
    [-Infinity, RangeError],
    [2 ** 32 + 0.5, RangeError],
    [1 - 2 ** 32, RangeError],
    ['5', TypeError],
    [null, TypeError],
    [{}, TypeError],
    [5n, TypeError],
    [true, TypeError],
  ];
  for (const [max, type] of bad)
    for (const call of [(m) => s.next(m), (m) => s.nextRaw(m)]) {
      s.setText(text);
      const head = s.next(7);
      assert.throws(
        () => call(max),
        (e) => e instanceof type && /batch size must be/.test(e.message),
        String(max),
      );
      assert.deepEqual([...head, ...s.tokens()], want, `the scan goes on after ${String(max)}`);
    }
  for (const max of [
    8192,
    8193,
    2 ** 31,
    2 ** 32,
    2 ** 32 + 1,
    Number.MAX_SAFE_INTEGER,
    Infinity,
  ]) {
    s.setText(text);
    const got = [];
    const sizes = [];
    for (let batch = s.next(max); batch.length > 0; batch = s.next(max)) {
      sizes.push(batch.length);
      got.push(...batch);
    }
    assert.deepEqual(sizes, [8192, want.length - 8192], String(max));
    assert.deepEqual(got, want, String(max));
    assert.equal(s.setText(text).nextRaw(max).count, 8192);
  }
  s.dispose();
  for (const { scanner, own, first } of others) {
    assert.deepEqual([...first, ...scanner.tokens()], fl.tokenize(own));
    scanner.dispose();
  }
});

test('a batch size of 0 or NaN is refused, and the scan goes on', () => {
  const s = fl.createScanner().setText('A B C');
  for (const max of [0, NaN]) {
    assert.throws(() => s.next(max), RangeError);
    assert.throws(() => s.nextRaw(max), RangeError);
  }
  assert.deepEqual(s.next(), fl.tokenize('A B C'));
  assert.deepEqual(s.next(), []);
  s.dispose();
});

test("a scanner's raw batch is its own: other scanners and tokenize leave it as it was", () => {
  const a = fl.createScanner().setText('A:=1;B:=2;');
  const b = fl.createScanner().setText('{comment} "string" 12345 @@@');
  const c = fl.createScanner().setText('1 2 3 4 5 6 7 8 9');
  const batch = a.nextRaw(4);
  const copy = () => [[...batch.codes], [...batch.offsets], [...batch.lengths]];
  const want = copy();
  assert.equal(want[0].length, 4);
  const memory = fl.memoryBytes;
  b.nextRaw();
  c.nextRaw(2);
  fl.tokenize('X Y Z W V U T S R Q P O N M L K J I H G F E D C B A');
  fl.tokenizeBytes(Buffer.from('9 8 7 6 5 4 3 2 1'));
  assert.equal(
    fl.memoryBytes,
    memory,
    'the memory did not grow, which would have emptied the views',
  );
  assert.deepEqual(copy(), want);
  // The scanner's next batch goes on from where it was.
  const rest = a.nextRaw();
  assert.deepEqual(
    [...want[1], ...rest.offsets],
    fl.tokenize('A:=1;B:=2;').map((t) => t.from),
  );
  for (const s of [a, b, c]) s.dispose();
});

test('a call after dispose() is a clear error; dispose twice is harmless', () => {
  const s = fl.createScanner();
  s.setText('A B');
  assert.equal(s.next().length, 3);
  s.dispose();
  s.dispose();
  assert.equal(s.lost, true);
  for (const call of [
    () => s.setText('A'),
    () => s.next(),
    () => s.begin(0),
    () => s.setKeywords({}),
    () => s.reset(),
  ])
    assert.throws(call, /the scanner was disposed/);
  assert.equal(fl.tokenize('A B').length, 3);
});

test('start conditions carry through a scanner', () => {
  const s = fl.createScanner({ keywords1: '', keywords2: '' });
  s.setText('still comment} A').begin(conditions.IN_COMMENT);
  assert.deepEqual(
    s.tokens().map((t) => t.name),
    ['TOKEN_COMMENT', 'TOKEN_COMMENT_END', 'TOKEN_SPACE', 'TOKEN_NAME'],
  );
  s.setText("text' A").begin(conditions.IN_STRING);
  assert.deepEqual(
    s.tokens().map((t) => t.name),
    ['TOKEN_STRING', 'TOKEN_STRING_END', 'TOKEN_SPACE', 'TOKEN_NAME'],
  );
  s.dispose();
});

test('a scanner tells the condition the next token is scanned in, and where its text ended', () => {
  const s = fl.createScanner();
  const cases = [
    // text, condition begun in (undefined: none), condition at the end
    ['A:=1;', undefined, conditions.INITIAL],
    ['{open', undefined, conditions.IN_COMMENT],
    ['{two\nlines', undefined, conditions.IN_COMMENT],
    ['{closed}', undefined, conditions.INITIAL],
    ["'open", undefined, conditions.IN_STRING],
    ["'ended by\n", undefined, conditions.INITIAL],
    ['// a line comment', undefined, conditions.INITIAL],
    ['still open', conditions.IN_COMMENT, conditions.IN_COMMENT],
    ['closes} A', conditions.IN_COMMENT, conditions.INITIAL],
    ['in a string', conditions.IN_STRING, conditions.IN_STRING],
    ['', conditions.IN_STRING, conditions.IN_STRING],
  ];
  for (const [text, begun, end] of cases) {
    s.setText(text);
    if (begun !== undefined) s.begin(begun);
    assert.equal(
      s.condition,
      begun ?? conditions.INITIAL,
      `${JSON.stringify(text)} before the first token`,
    );
    s.tokens();
    assert.equal(s.condition, end, JSON.stringify(text));
  }
  // Token by token: the condition after each is the one it left.
  s.setText('{a}b{');
  const seen = [];
  for (let batch = s.next(1); batch.length > 0; batch = s.next(1))
    seen.push([batch[0].name, s.condition]);
  assert.deepEqual(seen, [
    ['TOKEN_COMMENT', conditions.IN_COMMENT],
    ['TOKEN_COMMENT', conditions.IN_COMMENT],
    ['TOKEN_COMMENT_END', conditions.INITIAL],
    ['TOKEN_NAME', conditions.INITIAL],
    ['TOKEN_COMMENT', conditions.IN_COMMENT],
  ]);
  s.dispose();
  assert.throws(() => s.condition, /the scanner was disposed/);
});

test('a 100 MB string scans soundly', () => {
  const size = 100 << 20;
  const text = `{${'x'.repeat(size - 4)}}'s`;
  const tokens = fl.tokenize(text);
  assert.deepEqual(
    tokens.map((t) => [t.name, t.from, t.to]),
    [
      ['TOKEN_COMMENT', 0, 1],
      ['TOKEN_COMMENT', 1, size - 3],
      ['TOKEN_COMMENT_END', size - 3, size - 2],
      ['TOKEN_STRING', size - 2, size - 1],
      ['TOKEN_STRING', size - 1, size],
    ],
  );
  // 100 MB of formula lines through a scanner, batch by batch: the tokens
  // of one line, again and again.
  const line = 'MA5:=MA(CLOSE,5);{五日}\n';
  const one = fl.tokenize(line);
  const lines = Math.floor(size / line.length);
  const s = fl.createScanner().setText(line.repeat(lines));
  let count = 0;
  for (let batch = s.next(); batch.length > 0; batch = s.next())
    for (const t of batch) {
      const want = one[count % one.length];
      const base = Math.floor(count / one.length) * line.length;
      if (t.code !== want.code || t.from !== want.from + base || t.to !== want.to + base)
        assert.fail(`token ${count}: ${JSON.stringify(t)}`);
      ++count;
    }
  assert.equal(count, one.length * lines);
  s.dispose();
  assert.equal(fl.tokenize('A').length, 1);
});

// The memory tests load an instance of their own, whose memory no huge text
// has grown.
test('10,000 scanners created, scanned and disposed: memory stays flat', async () => {
  const fl = await pkg.load();
  const round = () => {
    for (let i = 0; i < 1000; ++i) {
      const s = fl.createScanner({ keywords1: `W${i} MA`, keywords2: 'X' }).setText('MA W1 X');
      s.tokens();
      s.dispose();
    }
  };
  round();
  const before = fl.memoryBytes;
  for (let r = 0; r < 9; ++r) round();
  assert.equal(fl.memoryBytes, before);
});

test('scanners left to the garbage collector are freed', async () => {
  const fl = await pkg.load();
  assert.equal(typeof globalThis.gc, 'function', 'run with --expose-gc');
  const settle = async () => {
    for (let i = 0; i < 5; ++i) {
      globalThis.gc();
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
  };
  // Each round leaves 2,000 scanners with long keyword lists, midway
  // through their texts: without the finalizer, the module's memory would
  // grow by megabytes a round.
  const words = Array.from({ length: 200 }, (_, i) => `WORD${i}`).join(' ');
  const round = () => {
    for (let i = 0; i < 2000; ++i)
      fl.createScanner({ keywords1: words }).setText('WORD1 WORD2').next(1);
  };
  round();
  await settle();
  round();
  await settle();
  const before = fl.memoryBytes;
  for (let r = 0; r < 5; ++r) {
    round();
    await settle();
  }
  assert.equal(fl.memoryBytes, before);
});

// A stand-in for the module whose batch call traps, as a fault of the
// module's own would: alloc answers 1024, create 8, the rest 0.
function trappingModule() {
  return standInModule({
    formulalex_web_alloc: [0x41, 0x80, 0x08],
    formulalex_create: [0x41, 0x08],
    formulalex_next_tokens: [0x00],
  });
}

test('a trap in the module starts a fresh instance: a clear error, lost scanners, sound calls after', async () => {
  const stand = await pkg.load(trappingModule());
  const old = stand.createScanner();
  assert.throws(
    () => stand.tokenize('A'),
    (e) => e instanceof pkg.ScanError && /failed .* started again/.test(e.message),
  );
  assert.equal(old.lost, true);
  assert.throws(() => old.setText('A'), /lost when the module was started again/);
  // The fresh instance answers: a scanner is made and takes a text.
  const fresh = stand.createScanner();
  assert.equal(fresh.lost, false);
  fresh.setText('A').begin(0);
  assert.throws(() => fresh.next(), pkg.ScanError);
  assert.equal(fresh.lost, true);
  old.dispose();
});
