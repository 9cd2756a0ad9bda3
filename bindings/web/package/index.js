// SPDX-License-Identifier: MIT
// formulalex for JavaScript: the library's own scanner and problem finder,
// compiled to WebAssembly, behind an ES module.  The rules live in the
// module alone, and its tables (tokens.js) are generated from the header;
// this file moves texts in, tokens and problems out, and turns byte offsets
// into the UTF-16 offsets of JavaScript strings.
import {
  conditions,
  encodings,
  maxWordList,
  problemKinds,
  severities,
  tokenCodes,
  tokenTable,
  wordRules,
} from './tokens.js';
import { defaultKeywords1, defaultKeywords2 } from './keywords.js';

export {
  conditions,
  encodings,
  maxWordList,
  problemKinds,
  severities,
  tokenCodes,
  tokenTable,
  wordRules,
};
export { defaultKeywords1, defaultKeywords2 };

const BATCH = 8192; // tokens per call into the module, at most
// The module's first kilobyte, where its linker places nothing
// (--global-base=1024): WebAssembly lets a write through a null pointer
// pass, so the package looks there after every call, and drops an
// instance that wrote to it.
const GUARD_WORDS = 128; // of eight bytes
const MAX_BLOCK = 0xffffffff; // the most one block of the module's 4 GB can be
const NAMES = tokenTable.map((row) => row.name);
// The names an encoding is asked by, and the one a result is read in.
const ENCODINGS = Object.freeze({
  guess: encodings.GUESS,
  'utf-8': encodings.UTF8,
  utf8: encodings.UTF8,
  gbk: encodings.GBK,
  cp936: encodings.GBK,
  936: encodings.GBK,
});
const ENCODING_READ = Object.freeze({ [encodings.UTF8]: 'utf-8', [encodings.GBK]: 'gbk' });
const SEVERITY_WORDS = [];
for (const [name, value] of Object.entries(severities)) SEVERITY_WORDS[value] = name.toLowerCase();
const CONDITION_VALUES = Object.values(conditions);
const CONDITION_LIST = Object.entries(conditions).map(([name, value]) => `${value} (${name})`);
const CONDITION_WORDS = `${CONDITION_LIST.slice(0, -1).join(', ')} or ${CONDITION_LIST.at(-1)}`;
// struct formulalex_problem on wasm32: offset, length, line, char_column,
// byte_column, kind, severity, message: eight four-byte fields.
const PROBLEM_WORDS = 8;
const encoder = new TextEncoder();
const decoder = new TextDecoder();

async function readSource(source) {
  if (source instanceof WebAssembly.Module) return source;
  if (source === undefined || typeof source === 'string' || source instanceof URL) {
    const url = new URL(source ?? './formulalex.wasm', import.meta.url);
    if (url.protocol === 'file:' && typeof process === 'object' && process.versions?.node) {
      // Node's fetch reads no files; a name in a variable keeps bundlers
      // for the browser from following this import.
      const fs = 'node:fs/promises';
      const { readFile } = await import(/* @vite-ignore */ fs);
      return WebAssembly.compile(await readFile(url));
    }
    const response = await fetch(url);
    if (!response.ok) throw new Error(`formulalex: cannot fetch ${url}: ${response.status}`);
    return WebAssembly.compile(await response.arrayBuffer());
  }
  if (source instanceof ArrayBuffer || ArrayBuffer.isView(source))
    return WebAssembly.compile(source);
  throw new TypeError('formulalex: load() takes a URL, a path, the bytes or a WebAssembly.Module');
}

// The module is a WASI reactor that never reads files or clocks: what it
// imports answers "not supported", and exiting is a failure.
function wasiStubs(module) {
  const stubs = {};
  for (const { module: from, name, kind } of WebAssembly.Module.imports(module)) {
    if (kind !== 'function') continue;
    stubs[from] ??= {};
    stubs[from][name] =
      name === 'proc_exit'
        ? (status) => {
            throw new Error(`formulalex: the module tried to exit (status ${status})`);
          }
        : () => 52; // ENOSYS
  }
  return stubs;
}

function checkString(value, what) {
  if (typeof value !== 'string')
    throw new TypeError(`formulalex: ${what} must be a string, not ${typeof value}`);
}

function checkBytesArg(value) {
  if (!(value instanceof Uint8Array))
    throw new TypeError('formulalex: the bytes must be a Uint8Array (or a Node Buffer)');
}

function checkCondition(condition) {
  if (!CONDITION_VALUES.includes(condition))
    throw new RangeError(`formulalex: condition must be ${CONDITION_WORDS}`);
  return condition;
}

// The options of a call: an object, or undefined or null for none.
function optionsOf(options) {
  if (options === undefined || options === null) return {};
  if (typeof options !== 'object' && typeof options !== 'function')
    throw new TypeError(`formulalex: the options must be an object, not ${typeof options}`);
  return options;
}

// The library reads a list up to its first NUL, so a NUL would cut it.
function keywordList(value, fallback, what) {
  if (value === undefined) return fallback;
  checkString(value, what);
  if (value.includes('\0')) throw new RangeError(`formulalex: ${what} holds a NUL character`);
  // The library's bound, told before the list is copied in.
  const bytes = value.length * 3 <= maxWordList ? 0 : utf8Length(value);
  if (bytes > maxWordList)
    throw new RangeError(
      `formulalex: ${what} is ${bytes} bytes long: a keyword list holds ${maxWordList} at most`,
    );
  return value;
}

// The most tokens a batch may hold: a whole number from 1 up (Infinity
// too); a batch never holds more than BATCH.
function batchSize(max) {
  if (max === undefined) return BATCH;
  if (typeof max !== 'number')
    throw new TypeError(`formulalex: the batch size must be a number, not ${typeof max}`);
  if (!(max >= 1 && (Number.isInteger(max) || max === Infinity)))
    throw new RangeError(`formulalex: the batch size must be a whole number from 1 up, not ${max}`);
  return Math.min(max, BATCH);
}

function encodingOf(name) {
  if (!Object.hasOwn(ENCODINGS, name))
    throw new RangeError('formulalex: encoding must be "utf-8", "gbk" or "guess"');
  return ENCODINGS[name];
}

// The number of UTF-8 bytes of a string (a lone surrogate takes three, as
// TextEncoder writes it as U+FFFD).
function utf8Length(text) {
  let bytes = 0;
  for (let i = 0; i < text.length; ++i) {
    const c = text.charCodeAt(i);
    if (c < 0x80) bytes += 1;
    else if (c < 0x800) bytes += 2;
    else if (
      c >= 0xd800 &&
      c < 0xdc00 &&
      i + 1 < text.length &&
      (text.charCodeAt(i + 1) & 0xfc00) === 0xdc00
    ) {
      bytes += 4;
      ++i;
    } else bytes += 3;
  }
  return bytes;
}

// Byte offsets of a string's UTF-8 form to UTF-16 offsets, for offsets
// asked in increasing order (one further back starts the walk again from
// the string's start).  Every answer is a character boundary.  A
// character belongs to the token that holds its first byte: a token runs
// from the first character that starts in it to the first that starts after
// it (`boundary`), so the tokens tile the string, and one that holds no
// character's first byte is empty.  A problem covers every character that
// holds one of its bytes (`start` to `end`).
class Utf16Offsets {
  constructor(text) {
    this.text = text;
    this.unit = 0; // a character's start in the string
    this.byte = 0; // and in the bytes
  }

  // Moves to the character that holds byte `target` (or to the end);
  // returns that character's length in UTF-16 units.
  seek(target) {
    const { text } = this;
    if (target < this.byte) this.unit = this.byte = 0;
    for (;;) {
      if (this.unit >= text.length) return 0;
      const c = text.charCodeAt(this.unit);
      let bytes = 3;
      let units = 1;
      if (c < 0x80) bytes = 1;
      else if (c < 0x800) bytes = 2;
      else if (c >= 0xd800 && c < 0xdc00 && (text.charCodeAt(this.unit + 1) & 0xfc00) === 0xdc00) {
        bytes = 4;
        units = 2;
      }
      if (this.byte + bytes > target) return units;
      this.byte += bytes;
      this.unit += units;
    }
  }

  start(byte) {
    this.seek(byte);
    return this.unit;
  }

  // The start of the first character that starts at or after `byte`.
  boundary(byte) {
    const units = this.seek(byte);
    return this.byte < byte ? this.unit + units : this.unit;
  }

  end(byte) {
    if (byte === 0) return 0;
    const units = this.seek(byte - 1);
    return this.unit + units;
  }
}

/** The error of a scan that the library could not finish. */
export class ScanError extends Error {
  constructor(message) {
    super(`formulalex: ${message}`);
    this.name = 'ScanError';
  }
}

// One module and the instance of it in use.  Every pointer and size the
// module gives is read unsigned (`>>> 0`): its memory reaches 4 GB, and
// WebAssembly hands an i32 to JavaScript signed.
class Instance {
  constructor(module) {
    this.module = module;
    this.generation = 0;
    this.x = null; // the exports of the instance in use; null until one is started
    this.guard = null; // a view of the first kilobyte of `guarded`'s memory
    this.guarded = null;
    this.start();
  }

  // Starts a fresh instance.  The one before is given up first, even if
  // this fails (the host may refuse the memory): the next call tries again.
  start() {
    this.x = null;
    ++this.generation;
    const x = new WebAssembly.Instance(this.module, wasiStubs(this.module)).exports;
    x._initialize?.();
    if (!this.intact(x))
      throw new Error(
        'formulalex: the module keeps data in its first kilobyte, which this package guards',
      );
    this.x = x;
  }

  exports() {
    if (this.x === null) this.start();
    return this.x;
  }

  // True when the module's first kilobyte is still all zero.  The view
  // is made again when the memory grew (which empties the old one).
  intact(x) {
    let { guard } = this;
    if (this.guarded !== x || guard.length === 0) {
      guard = this.guard = new BigInt64Array(x.memory.buffer, 0, GUARD_WORDS);
      this.guarded = x;
    }
    for (let i = 0; i < GUARD_WORDS; ++i) if (guard[i] !== 0n) return false;
    return true;
  }

  // Gives up the instance after a failure of its own and starts a fresh
  // one; throws the ScanError that says so.
  fail(why) {
    let again = 'was started again';
    try {
      this.start();
    } catch (error) {
      again = `could not be started again (${error.message}); the next call tries once more`;
    }
    throw new ScanError(`the module failed (${why}) and ${again}`);
  }

  // Runs `fn`, calls into the module and nothing that throws of its own,
  // with the instance's exports.  A trap (a failure the module could not
  // survive), any other exception out of it (which leaves its stack
  // pointer wherever it was), or a write to its first kilobyte, gives it up
  // for a fresh instance before a ScanError says so: the next call finds a
  // sound one.  The first kilobyte is looked at after the library's calls;
  // `guard` false leaves that to the next of them, for the heap's own calls
  // and those that only read.
  run(fn, guard = true) {
    const x = this.exports();
    let result;
    try {
      result = fn(x);
    } catch (error) {
      if (!(error instanceof WebAssembly.RuntimeError))
        this.fail(`${error.name}: ${error.message}`);
      // A failed allocation traps, and leaves its size for this to read.
      let wanted = 0;
      try {
        wanted = (x.formulalex_web_failed_allocation?.() ?? 0) >>> 0;
      } catch {
        // Nothing more to learn from it.
      }
      this.fail(wanted !== 0 ? `out of memory: ${wanted} bytes wanted` : error.message);
    }
    if (guard && !this.intact(x)) this.fail('it wrote to address 0');
    return result;
  }

  // Runs `fn` as run() does if `x` is still the instance in use: what
  // belonged to one given up went with it, and its addresses mean nothing
  // in the fresh one.
  release(x, fn, guard = true) {
    if (x === this.x) this.run(fn, guard);
  }

  // A block of the module's heap; a RangeError when it cannot be had.
  alloc(size) {
    if (!(size >= 0 && size <= MAX_BLOCK))
      throw new RangeError(`formulalex: out of memory (${size} bytes wanted)`);
    const ptr = this.run((x) => x.formulalex_web_alloc(size) >>> 0, false);
    if (ptr === 0) throw new RangeError(`formulalex: out of memory (${size} bytes wanted)`);
    return ptr;
  }

  // Frees a block of the instance `x`, unless that was given up.
  free(x, ptr) {
    if (ptr !== 0) this.release(x, () => x.formulalex_web_free(ptr), false);
  }

  cString(ptr) {
    const memory = new Uint8Array(this.x.memory.buffer);
    let end = ptr;
    while (end < memory.length && memory[end] !== 0) ++end;
    return decoder.decode(memory.subarray(ptr, end));
  }

  // Copies a string into the module as UTF-8 with a NUL after it: the
  // exports it lives in, its address and length.  The caller frees it.
  putText(text) {
    const room = text.length <= 1 << 24 ? text.length * 3 : utf8Length(text);
    if (room >= MAX_BLOCK)
      throw new RangeError(`formulalex: a text of ${room} bytes is more than 4 GB`);
    const ptr = this.alloc(room + 1);
    const { x } = this;
    const { written } = encoder.encodeInto(text, new Uint8Array(x.memory.buffer, ptr, room));
    new Uint8Array(x.memory.buffer, ptr + written, 1)[0] = 0;
    return { x, ptr, length: written };
  }

  putBytes(bytes) {
    const ptr = this.alloc(bytes.length + 1);
    const { x } = this;
    new Uint8Array(x.memory.buffer, ptr, bytes.length).set(bytes);
    return { x, ptr, length: bytes.length };
  }

  // Gives the scanner `length` bytes at `ptr`: first makes sure that its
  // copy can be had, so that running out of memory is an error, not a trap.
  setText(handle, ptr, length) {
    const { x } = this;
    this.free(x, this.alloc(length + 1));
    if (this.run(() => x.formulalex_set_text(handle, ptr, length)) !== 0)
      throw new ScanError(this.error(handle) ?? 'the text could not be set');
  }

  error(handle) {
    const ptr = this.run((x) => x.formulalex_error(handle) >>> 0, false);
    return ptr === 0 ? null : this.cString(ptr);
  }
}

// What a scanner holds in the module: its handle and its batch arrays (one
// block: the offsets, the lengths, then the codes, `capacity` of each), in
// the instance of `generation`.  Kept apart from the Scanner, so that the
// finalizer can free them once it is gone.
function scannerCell(instance, handle) {
  return { instance, generation: instance.generation, handle, arrays: 0, capacity: 0 };
}

// Frees what a cell holds, if its instance is still the one in use.
function freeCell(cell) {
  const { instance, handle, arrays } = cell;
  cell.handle = cell.arrays = cell.capacity = 0;
  if (handle === 0 || instance.generation !== cell.generation) return;
  instance.run((x) => {
    x.formulalex_destroy(handle);
    if (arrays !== 0) x.formulalex_web_free(arrays);
  });
}

const registry = new FinalizationRegistry((cell) => {
  try {
    freeCell(cell);
  } catch {
    // A failure here has no caller to go to; the module was started again.
  }
});

/**
 * A scanner for incremental use: keyword lists loaded once, texts set and
 * scanned in batches.  dispose() frees it; a scanner left for the garbage
 * collector is freed then.
 */
export class Scanner {
  #instance;
  #cell;
  #disposed = false;
  #keywords = [null, null];
  #offsets = null; // UTF-16 offsets of the string scanned; null for bytes and ASCII
  #length = 0; // bytes of the text
  #done = true;

  constructor(instance, options) {
    const lists = Scanner.#lists(options);
    this.#instance = instance;
    const handle = instance.run((x) => x.formulalex_create() >>> 0);
    if (handle === 0) throw new RangeError('formulalex: out of memory for a scanner');
    this.#cell = scannerCell(instance, handle);
    registry.register(this, this.#cell, this);
    this.#load(lists);
  }

  static #lists(options) {
    const { keywords1, keywords2 } = optionsOf(options);
    return [
      keywordList(keywords1, defaultKeywords1, 'keywords1'),
      keywordList(keywords2, defaultKeywords2, 'keywords2'),
    ];
  }

  #live() {
    if (this.#disposed) throw new Error('formulalex: the scanner was disposed');
    if (this.#cell.generation !== this.#instance.generation)
      throw new Error(
        'formulalex: the scanner was lost when the module was started again after a failure',
      );
    return this.#cell.handle;
  }

  /** Loads the keyword lists (words separated by blanks, any case); undefined keeps the default list. */
  setKeywords(options) {
    this.#load(Scanner.#lists(options));
    return this;
  }

  // Loads the lists that changed.  Both texts are copied in first, so that
  // memory that cannot be had (a RangeError) leaves both lists as they were.
  #load(lists) {
    const handle = this.#live();
    const instance = this.#instance;
    const texts = [];
    try {
      for (const set of [0, 1])
        if (this.#keywords[set] !== lists[set])
          texts.push({ set, ...instance.putText(lists[set]) });
      for (const { set, x, ptr } of texts) {
        this.#keywords[set] = null;
        const status = instance.run(() =>
          x.formulalex_set_keywords(handle, set, ptr, wordRules.UPPER_CASED),
        );
        if (status !== 0)
          throw new ScanError(instance.error(handle) ?? 'the keyword list could not be loaded');
        this.#keywords[set] = lists[set];
      }
    } finally {
      for (const { x, ptr } of texts) instance.free(x, ptr);
    }
  }

  #set(put, source, text) {
    const handle = this.#live();
    const instance = this.#instance;
    const { x, ptr, length } = put.call(instance, source);
    try {
      instance.setText(handle, ptr, length);
    } finally {
      instance.free(x, ptr);
    }
    this.#offsets = text === null || length === text.length ? null : new Utf16Offsets(text);
    this.#length = length;
    this.#done = false;
    return this;
  }

  /**
   * Scans a string from its start in INITIAL (a byte-order mark there is a
   * TOKEN_SPACE token, unless begin() says the text continues another);
   * offsets are UTF-16 code units.
   */
  setText(text) {
    checkString(text, 'the text');
    return this.#set(Instance.prototype.putText, text, text);
  }

  /** Scans bytes as they are (GBK or UTF-8); offsets are bytes. */
  setBytes(bytes) {
    checkBytesArg(bytes);
    return this.#set(Instance.prototype.putBytes, bytes, null);
  }

  /**
   * The next token is scanned in `condition` (conditions.*).  Before the
   * first token it also says that the text continues one scanned before (a
   * line of a document after the first), so a byte-order mark at its start
   * is text like any other.
   */
  begin(condition = conditions.INITIAL) {
    const value = checkCondition(condition);
    const handle = this.#live();
    this.#instance.run((x) => x.formulalex_begin(handle, value));
    return this;
  }

  // The scanner's batch arrays, room for `capacity` tokens at least: its
  // own, grown as asked (at most BATCH), freed with it.
  #arrays(capacity) {
    const cell = this.#cell;
    if (cell.capacity < capacity) {
      const instance = this.#instance;
      const old = cell.arrays;
      cell.arrays = cell.capacity = 0;
      instance.free(instance.x, old);
      cell.arrays = instance.alloc(capacity * 9);
      cell.capacity = capacity;
    }
    return cell;
  }

  /**
   * The next batch of tokens, at most `max` (a whole number from 1 up; 8192
   * at most): raw arrays of the codes and of the offsets and lengths in
   * bytes, the scanner's own, valid until its next call (or until the
   * module's memory grows).  Empty at the end.  A failure of the scan
   * throws a ScanError after the tokens before it have been handed out.
   */
  nextRaw(max) {
    const wanted = batchSize(max);
    const handle = this.#live();
    const instance = this.#instance;
    let count = 0;
    let offsetsAt;
    let lengthsAt;
    let codesAt;
    if (!this.#done) {
      // A token holds a byte at least: a short text needs short arrays.
      const { arrays, capacity } = this.#arrays(Math.min(wanted, Math.max(this.#length, 1)));
      offsetsAt = arrays;
      lengthsAt = arrays + capacity * 4;
      codesAt = arrays + capacity * 8;
      const most = Math.min(wanted, capacity);
      count = instance.run(
        (x) => x.formulalex_next_tokens(handle, codesAt, offsetsAt, lengthsAt, most) >>> 0,
      );
    }
    if (count === 0) {
      this.#done = true;
      const error = instance.error(handle);
      if (error !== null) throw new ScanError(error);
      return {
        count: 0,
        codes: new Uint8Array(0),
        offsets: new Uint32Array(0),
        lengths: new Uint32Array(0),
      };
    }
    const { buffer } = instance.x.memory;
    return {
      count,
      codes: new Uint8Array(buffer, codesAt, count),
      offsets: new Uint32Array(buffer, offsetsAt, count),
      lengths: new Uint32Array(buffer, lengthsAt, count),
    };
  }

  /** The next batch of tokens as {code, name, from, to}, at most `max`; empty at the end. */
  next(max) {
    const { count, codes, offsets, lengths } = this.nextRaw(max);
    const tokens = new Array(count);
    const map = this.#offsets;
    for (let i = 0; i < count; ++i) {
      const code = codes[i];
      const start = offsets[i];
      const end = start + lengths[i];
      tokens[i] = map
        ? { code, name: NAMES[code], from: map.boundary(start), to: map.boundary(end) }
        : { code, name: NAMES[code], from: start, to: end };
    }
    return tokens;
  }

  /** Every token left. */
  tokens() {
    const all = [];
    for (let batch = this.next(); batch.length > 0; batch = this.next())
      for (const t of batch) all.push(t);
    return all;
  }

  /**
   * The start condition the next token is scanned in; after the last token,
   * the one the text ended in, where the text after it would begin.
   */
  get condition() {
    const handle = this.#live();
    return this.#instance.run((x) => x.formulalex_current_condition(handle), false);
  }

  /** Forgets the text, the position and the condition; the keyword lists stay. */
  reset() {
    const handle = this.#live();
    this.#instance.run((x) => x.formulalex_reset(handle));
    this.#done = true;
    return this;
  }

  /** Frees the scanner; any later call but dispose() throws, and dispose() again does nothing. */
  dispose() {
    if (this.#disposed) return;
    this.#disposed = true;
    registry.unregister(this);
    freeCell(this.#cell);
  }

  /** True once disposed, or lost to a restart of the module after a failure. */
  get lost() {
    return this.#disposed || this.#cell.generation !== this.#instance.generation;
  }
}

class Formulalex {
  #instance;
  #scanner = null;

  constructor(module) {
    this.#instance = new Instance(module);
    this.version = this.#instance.cString(this.#instance.run((x) => x.formulalex_version() >>> 0));
  }

  // The scanner of tokenize and tokenizeBytes, made anew when it was lost
  // to a restart of the module.  Without a condition the text is a whole
  // one, begun in INITIAL; with one it continues another.
  #scan(set, source, options) {
    const given = optionsOf(options);
    const { condition } = given;
    if (condition !== undefined) checkCondition(condition);
    if (this.#scanner === null || this.#scanner.lost) this.#scanner = new Scanner(this.#instance);
    const scanner = this.#scanner.setKeywords(given);
    try {
      set(scanner, source);
      if (condition !== undefined) scanner.begin(condition);
      return scanner.tokens();
    } finally {
      if (!scanner.lost) scanner.reset();
    }
  }

  /** A new scanner: {keywords1, keywords2} as for tokenize. */
  createScanner(options) {
    return new Scanner(this.#instance, options);
  }

  /** The tokens of a string as {code, name, from, to}, in UTF-16 code units. */
  tokenize(text, options) {
    checkString(text, 'the text');
    return this.#scan((s, t) => s.setText(t), text, options);
  }

  /** The tokens of stored bytes (GBK or UTF-8) as {code, name, from, to}, in bytes. */
  tokenizeBytes(bytes, options) {
    checkBytesArg(bytes);
    return this.#scan((s, b) => s.setBytes(b), bytes, options);
  }

  #check(put, source, text, options) {
    const given = optionsOf(options);
    const condition = checkCondition(given.condition ?? conditions.INITIAL);
    const encoding = encodingOf(given.encoding ?? (text === null ? 'guess' : 'utf-8'));
    const instance = this.#instance;
    const { x, ptr, length } = put.call(instance, source);
    let result;
    try {
      result = instance.run(() => x.formulalex_check(ptr, length, encoding, condition) >>> 0);
    } finally {
      instance.free(x, ptr);
    }
    if (result === 0) throw new RangeError('formulalex: out of memory for the problems');
    let found;
    try {
      found = this.#problems(x, result);
    } finally {
      instance.release(x, () => x.formulalex_problems_free(result));
    }
    const map = text === null || length === text.length ? null : new Utf16Offsets(text);
    const range = (p) => {
      const from = map ? map.start(p.offset) : p.offset;
      const to = p.length === 0 ? from : map ? map.end(p.offset + p.length) : p.offset + p.length;
      return { from, to, ...p };
    };
    // In the order found, which is not always that of the offsets (a
    // string's end is known after the problems inside it): mapped in the
    // order of the offsets.
    const problems = new Array(found.problems.length);
    const order = found.problems
      .map((p, i) => i)
      .sort((a, b) => found.problems[a].offset - found.problems[b].offset);
    for (const i of order) problems[i] = range(found.problems[i]);
    return Object.defineProperty(problems, 'encoding', {
      value: found.encoding,
      enumerable: false,
    });
  }

  // The problems of a result as {offset, length, line, column, byteColumn,
  // kind, severity, message}, the encoding it was read in; a failure of the
  // scan throws.
  #problems(x, result) {
    const instance = this.#instance;
    const { error, count, read, at, second } = instance.run(() => ({
      error: x.formulalex_problems_error(result) >>> 0,
      count: x.formulalex_problem_count(result) >>> 0,
      read: x.formulalex_problems_encoding(result),
      at: x.formulalex_problem_at(result, 0) >>> 0,
      second: x.formulalex_problem_at(result, 1) >>> 0,
    }));
    if (error !== 0) throw new ScanError(instance.cString(error));
    const encoding = ENCODING_READ[read];
    if (count === 0) return { problems: [], encoding };
    if (count > 1 && second - at !== PROBLEM_WORDS * 4)
      throw new Error(
        'formulalex: the module lays out its problems otherwise than this package reads them',
      );
    const fields = new Uint32Array(x.memory.buffer, at, count * PROBLEM_WORDS);
    const problems = new Array(count);
    for (let i = 0; i < count; ++i) {
      const [offset, length, line, column, byteColumn, kind, severity, message] = fields.subarray(
        i * PROBLEM_WORDS,
        (i + 1) * PROBLEM_WORDS,
      );
      problems[i] = {
        offset,
        length,
        line,
        column,
        byteColumn,
        kind: problemKinds[kind].name,
        severity: SEVERITY_WORDS[severity],
        message: instance.cString(message),
      };
    }
    return { problems, encoding };
  }

  /**
   * The problems of a string, as the tool's --check finds and words them:
   * {from, to} in UTF-16 code units, {offset, length} in bytes, line and
   * column (characters) from 1, byteColumn, kind, severity "error" or
   * "note", message.  The array's `encoding` is what the text was read as.
   */
  check(text, options) {
    checkString(text, 'the text');
    return this.#check(Instance.prototype.putText, text, text, options);
  }

  /**
   * The same for stored bytes, read as options.encoding ("guess" as the
   * tool does, "utf-8", "gbk"); {from, to} are bytes.
   */
  checkBytes(bytes, options) {
    checkBytesArg(bytes);
    return this.#check(Instance.prototype.putBytes, bytes, null, options);
  }

  /** The size of the module's memory in bytes (it grows, and never shrinks). */
  get memoryBytes() {
    return this.#instance.exports().memory.buffer.byteLength;
  }

  /** The name of a token code, such as "TOKEN_NAME". */
  tokenName(code) {
    return NAMES[code] ?? '?';
  }
}

/**
 * Loads the module: from formulalex.wasm beside this file by default, or
 * from `source` (a URL or path, the bytes, or a compiled WebAssembly.Module).
 */
export async function load(source) {
  return new Formulalex(await readSource(source));
}
