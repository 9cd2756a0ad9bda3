// SPDX-License-Identifier: MIT
// formulalex for JavaScript: the library's own scanner and problem finder,
// compiled to WebAssembly, behind an ES module.  The rules live in the
// module alone, and its tables (tokens.js) are generated from the header;
// this file moves texts in, tokens and problems out, and turns byte offsets
// into the UTF-16 offsets of JavaScript strings.
import {
  conditions, encodings, problemKinds, severities, tokenCodes, tokenTable, wordRules,
} from './tokens.js';
import { defaultKeywords1, defaultKeywords2 } from './keywords.js';

export { conditions, encodings, problemKinds, severities, tokenCodes, tokenTable, wordRules };
export { defaultKeywords1, defaultKeywords2 };

const BATCH = 8192; // tokens per call into the module
const NAMES = tokenTable.map((row) => row.name);
// The names an encoding is asked by, and the one a result is read in.
const ENCODINGS = Object.freeze({
  guess: encodings.GUESS, 'utf-8': encodings.UTF8, utf8: encodings.UTF8,
  gbk: encodings.GBK, cp936: encodings.GBK, 936: encodings.GBK,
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
  if (source instanceof ArrayBuffer || ArrayBuffer.isView(source)) return WebAssembly.compile(source);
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
  if (typeof value !== 'string') throw new TypeError(`formulalex: ${what} must be a string, not ${typeof value}`);
}

function checkBytesArg(value) {
  if (!(value instanceof Uint8Array))
    throw new TypeError('formulalex: the bytes must be a Uint8Array (or a Node Buffer)');
}

function checkCondition(condition) {
  if (!CONDITION_VALUES.includes(condition)) throw new RangeError(`formulalex: condition must be ${CONDITION_WORDS}`);
  return condition;
}

function keywordList(value, fallback, what) {
  if (value === undefined) return fallback;
  checkString(value, what);
  return value;
}

// The number of UTF-8 bytes of a string (a lone surrogate takes three, as
// TextEncoder writes it as U+FFFD).
function utf8Length(text) {
  let bytes = 0;
  for (let i = 0; i < text.length; ++i) {
    const c = text.charCodeAt(i);
    if (c < 0x80) bytes += 1;
    else if (c < 0x800) bytes += 2;
    else if (c >= 0xd800 && c < 0xdc00 && i + 1 < text.length && (text.charCodeAt(i + 1) & 0xfc00) === 0xdc00) {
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

class Instance {
  constructor(module) {
    this.module = module;
    this.generation = 0;
    this.start();
  }

  start() {
    const instance = new WebAssembly.Instance(this.module, wasiStubs(this.module));
    this.x = instance.exports;
    this.x._initialize?.();
    ++this.generation;
    // The arrays of one batch, reused by every scanner of the instance.
    this.codes = this.alloc(BATCH);
    this.offsets = this.alloc(BATCH * 4);
    this.lengths = this.alloc(BATCH * 4);
  }

  alloc(size) {
    const ptr = this.x.formulalex_web_alloc(size);
    if (ptr === 0) throw new RangeError(`formulalex: out of memory (${size} bytes wanted)`);
    return ptr;
  }

  // Runs `fn` with the instance's exports; a trap (a failure the module
  // could not survive) starts a fresh instance before the error goes on, so
  // that the next call finds a sound one.
  run(fn) {
    try {
      return fn(this.x);
    } catch (error) {
      if (error instanceof WebAssembly.RuntimeError) {
        this.start();
        throw new ScanError(`the module failed (${error.message}) and was started again`);
      }
      throw error;
    }
  }

  bytes(ptr, length) {
    return new Uint8Array(this.x.memory.buffer, ptr, length);
  }

  cString(ptr) {
    const memory = new Uint8Array(this.x.memory.buffer);
    let end = ptr;
    while (end < memory.length && memory[end] !== 0) ++end;
    return decoder.decode(memory.subarray(ptr, end));
  }

  // Copies a string into the module as UTF-8: its address and length.
  // The caller frees it.
  putText(text) {
    const room = text.length <= 1 << 24 ? text.length * 3 : utf8Length(text);
    if (room > 0xfffffff0) throw new RangeError(`formulalex: a text of ${room} bytes is more than 4 GB`);
    const ptr = this.alloc(room + 1);
    const { written } = encoder.encodeInto(text, this.bytes(ptr, room));
    return { ptr, length: written };
  }

  putBytes(bytes) {
    const ptr = this.alloc(bytes.length + 1);
    this.bytes(ptr, bytes.length).set(bytes);
    return { ptr, length: bytes.length };
  }

  // Gives the scanner `length` bytes at `ptr`: first makes sure that its
  // copy can be had, so that running out of memory is an error, not a trap.
  setText(handle, ptr, length) {
    this.x.formulalex_web_free(this.alloc(length + 1));
    if (this.x.formulalex_set_text(handle, ptr, length) !== 0) throw new ScanError(this.error(handle));
  }

  error(handle) {
    const ptr = this.x.formulalex_error(handle);
    return ptr === 0 ? null : this.cString(ptr);
  }
}

const registry = new FinalizationRegistry(({ instance, handle, generation }) => {
  if (instance.generation === generation) instance.x.formulalex_destroy(handle);
});

/**
 * A scanner for incremental use: keyword lists loaded once, texts set and
 * scanned in batches.  dispose() frees it; a scanner left for the garbage
 * collector is freed then.
 */
export class Scanner {
  #instance;
  #handle;
  #generation;
  #keywords = [null, null];
  #offsets = null; // UTF-16 offsets of the string scanned; null for bytes and ASCII
  #done = true;

  constructor(instance, options = {}) {
    this.#instance = instance;
    this.#handle = instance.run((x) => x.formulalex_create());
    if (this.#handle === 0) throw new RangeError('formulalex: out of memory for a scanner');
    this.#generation = instance.generation;
    registry.register(this, { instance, handle: this.#handle, generation: this.#generation }, this);
    this.setKeywords(options);
  }

  #live() {
    if (this.#handle === 0) throw new Error('formulalex: the scanner was disposed');
    if (this.#generation !== this.#instance.generation)
      throw new Error('formulalex: the scanner was lost when the module was started again after a failure');
    return this.#handle;
  }

  /** Loads the keyword lists (words separated by blanks, any case); undefined keeps the default list. */
  setKeywords({ keywords1, keywords2 } = {}) {
    const lists = [
      keywordList(keywords1, defaultKeywords1, 'keywords1'),
      keywordList(keywords2, defaultKeywords2, 'keywords2'),
    ];
    const handle = this.#live();
    const instance = this.#instance;
    lists.forEach((words, set) => {
      if (this.#keywords[set] === words) return;
      this.#keywords[set] = null;
      const { ptr, length } = instance.putText(words);
      try {
        instance.bytes(ptr + length, 1)[0] = 0;
        instance.run((x) => {
          if (x.formulalex_set_keywords(handle, set, ptr, wordRules.UPPER_CASED) !== 0)
            throw new ScanError(instance.error(handle) ?? 'the keyword list could not be loaded');
        });
      } finally {
        instance.x.formulalex_web_free(ptr);
      }
      this.#keywords[set] = words;
    });
    return this;
  }

  #set(put, source, text) {
    const handle = this.#live();
    const instance = this.#instance;
    const { ptr, length } = put.call(instance, source);
    try {
      instance.run(() => instance.setText(handle, ptr, length));
    } finally {
      instance.x.formulalex_web_free(ptr);
    }
    this.#offsets = text === null || length === text.length ? null : new Utf16Offsets(text);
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

  /**
   * The next batch of tokens, at most `max`: raw arrays of the codes and
   * of the offsets and lengths in bytes, valid until the next call.  Empty
   * at the end.  A failure of the scan throws a ScanError after the tokens
   * before it have been handed out.
   */
  nextRaw(max = BATCH) {
    const handle = this.#live();
    const instance = this.#instance;
    const count = this.#done
      ? 0
      : instance.run((x) =>
          x.formulalex_next_tokens(handle, instance.codes, instance.offsets, instance.lengths, Math.min(max, BATCH)),
        );
    if (count === 0) {
      this.#done = true;
      const error = instance.error(handle);
      if (error !== null) throw new ScanError(error);
    }
    const buffer = instance.x.memory.buffer;
    return {
      count,
      codes: new Uint8Array(buffer, instance.codes, count),
      offsets: new Uint32Array(buffer, instance.offsets, count),
      lengths: new Uint32Array(buffer, instance.lengths, count),
    };
  }

  /** The next batch of tokens as {code, name, from, to}; empty at the end. */
  next(max = BATCH) {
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
    for (let batch = this.next(); batch.length > 0; batch = this.next()) for (const t of batch) all.push(t);
    return all;
  }

  /**
   * The start condition the next token is scanned in; after the last token,
   * the one the text ended in, where the text after it would begin.
   */
  get condition() {
    const handle = this.#live();
    return this.#instance.run((x) => x.formulalex_current_condition(handle));
  }

  /** Forgets the text, the position and the condition; the keyword lists stay. */
  reset() {
    const handle = this.#live();
    this.#instance.run((x) => x.formulalex_reset(handle));
    this.#done = true;
    return this;
  }

  /** Frees the scanner; any later call throws. */
  dispose() {
    if (this.#handle === 0) return;
    registry.unregister(this);
    if (this.#generation === this.#instance.generation) this.#instance.x.formulalex_destroy(this.#handle);
    this.#handle = 0;
  }

  /** True once disposed, or lost to a restart of the module after a failure. */
  get lost() {
    return this.#handle === 0 || this.#generation !== this.#instance.generation;
  }
}

class Formulalex {
  #instance;
  #scanner = null;

  constructor(module) {
    this.#instance = new Instance(module);
    this.version = this.#instance.run((x) => this.#instance.cString(x.formulalex_version()));
  }

  // The scanner of tokenize and tokenizeBytes, made anew when it was lost
  // to a restart of the module.  Without a condition the text is a whole
  // one, begun in INITIAL; with one it continues another.
  #scan(set, source, options = {}) {
    const { condition } = options;
    if (condition !== undefined) checkCondition(condition);
    if (this.#scanner === null || this.#scanner.lost) this.#scanner = new Scanner(this.#instance);
    const scanner = this.#scanner.setKeywords(options);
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

  #check(put, source, text, options = {}) {
    const condition = checkCondition(options.condition ?? conditions.INITIAL);
    const encoding = ENCODINGS[options.encoding ?? (text === null ? 'guess' : 'utf-8')];
    if (encoding === undefined) throw new RangeError('formulalex: encoding must be "utf-8", "gbk" or "guess"');
    const instance = this.#instance;
    const { ptr, length } = put.call(instance, source);
    let found;
    try {
      found = instance.run((x) => {
        const result = x.formulalex_check(ptr, length, encoding, condition);
        if (result === 0) throw new RangeError('formulalex: out of memory for the problems');
        try {
          return this.#problems(x, result);
        } finally {
          x.formulalex_problems_free(result);
        }
      });
    } finally {
      instance.x.formulalex_web_free(ptr);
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
    const order = found.problems.map((p, i) => i).sort((a, b) => found.problems[a].offset - found.problems[b].offset);
    for (const i of order) problems[i] = range(found.problems[i]);
    return Object.defineProperty(problems, 'encoding', { value: found.encoding, enumerable: false });
  }

  // The problems of a result as {offset, length, line, column, byteColumn,
  // kind, severity, message}, the encoding it was read in; a failure of the
  // scan throws.
  #problems(x, result) {
    const error = x.formulalex_problems_error(result);
    if (error !== 0) throw new ScanError(this.#instance.cString(error));
    const count = x.formulalex_problem_count(result);
    const encoding = ENCODING_READ[x.formulalex_problems_encoding(result)];
    if (count === 0) return { problems: [], encoding };
    const at = x.formulalex_problem_at(result, 0);
    if (count > 1 && x.formulalex_problem_at(result, 1) - at !== PROBLEM_WORDS * 4)
      throw new Error('formulalex: the module lays out its problems otherwise than this package reads them');
    const fields = new Uint32Array(x.memory.buffer, at, count * PROBLEM_WORDS);
    const problems = new Array(count);
    for (let i = 0; i < count; ++i) {
      const [offset, length, line, column, byteColumn, kind, severity, message] = fields.subarray(
        i * PROBLEM_WORDS,
        (i + 1) * PROBLEM_WORDS,
      );
      problems[i] = {
        offset, length, line, column, byteColumn,
        kind: problemKinds[kind].name,
        severity: SEVERITY_WORDS[severity],
        message: this.#instance.cString(message),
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
    return this.#instance.x.memory.buffer.byteLength;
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
