// SPDX-License-Identifier: MIT
// The web benchmark's measurements, the same in Node and in Chromium: the
// corpus's bytes through a scanner of the package in batches (nextRaw, no
// token objects), then with token objects (tokenizeBytes), and the text as
// a string (tokenize, UTF-16 offsets).  Each round's seconds; the first
// pass also gives the tokens and the hash of their codes and offsets that
// the native road gives (bench/web/batch_road.cpp).
export function measure(fl, bytes, lists, rounds, now) {
  const scanner = fl.createScanner(lists);
  let tokens = 0;
  let hash = 2166136261;
  const add = (word) => {
    for (let i = 0; i < 4; ++i) {
      hash ^= (word >>> (8 * i)) & 0xff;
      hash = Math.imul(hash, 16777619) >>> 0;
    }
  };
  scanner.setBytes(bytes);
  for (let batch = scanner.nextRaw(); batch.count > 0; batch = scanner.nextRaw()) {
    tokens += batch.count;
    for (let i = 0; i < batch.count; ++i) {
      add(batch.codes[i]);
      add(batch.offsets[i]);
    }
  }
  const time = (fn) => {
    const seconds = [];
    for (let r = 0; r < rounds; ++r) {
      const start = now();
      fn();
      seconds.push((now() - start) / 1000);
    }
    return seconds;
  };
  const raw = time(() => {
    scanner.setBytes(bytes);
    let n = 0;
    for (let batch = scanner.nextRaw(); batch.count > 0; batch = scanner.nextRaw())
      n += batch.count;
    if (n !== tokens) throw new Error('a round gave other tokens');
  });
  const objects = time(() => {
    if (fl.tokenizeBytes(bytes, lists).length !== tokens)
      throw new Error('tokenizeBytes gave other tokens');
  });
  const text = new TextDecoder().decode(bytes);
  const strings = time(() => fl.tokenize(text, lists));
  scanner.dispose();
  return {
    bytes: bytes.length,
    tokens,
    hash: hash >>> 0,
    raw,
    objects,
    strings,
    stringUnits: text.length,
  };
}
