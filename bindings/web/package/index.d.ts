// SPDX-License-Identifier: MIT
// Types of the formulalex package.

import type { ProblemKind } from './tokens.js';
import { conditions } from './tokens.js';

/** A row of the token table (formulalex.h's FORMULALEX_TOKEN_STYLE_TABLE). */
export interface TokenRow {
  readonly code: number;
  /** "TOKEN_NAME" */
  readonly name: string;
  /** "SCE_FORMULA_NAME" */
  readonly style: string;
  /** The standard style tags, such as "literal numeric". */
  readonly tags: string;
  readonly description: string;
  /** A short lower-case word for style sheets: "name", "keyword1", ... */
  readonly className: string;
  /** "fl-" and the class: the class of the token's span in the editors. */
  readonly cssClass: string;
  /** The Language Server Protocol's semantic-token type and modifiers (space-separated); "" for none. */
  readonly semanticType: string;
  readonly semanticModifiers: string;
  /** "Name.Builtin" */
  readonly pygmentsType: string;
  /** "#rrggbb" on a light theme, and the background ("" for the theme's own). */
  readonly light: string;
  readonly lightBackground: string;
  /** The same on a dark theme. */
  readonly dark: string;
  readonly darkBackground: string;
  /** "", "bold", "italic" or "bold italic". */
  readonly font: string;
  /** A terminal's SGR parameters ("1;34"); "" for the terminal's own look. */
  readonly ansi: string;
}

/** A row of the problem table (formulalex.h's FORMULALEX_PROBLEM_TABLE), indexed by kind. */
export interface ProblemKindRow {
  readonly code: number;
  readonly name: ProblemKind;
  readonly severity: 'error' | 'note';
}

export {
  conditions, encodings, maxWordList, problemKinds, severities, tokenCodes, tokenTable, wordRules, type ProblemKind,
} from './tokens.js';
/** The command-line tool's default keyword lists. */
export const defaultKeywords1: string;
export const defaultKeywords2: string;

/** A start condition: conditions.INITIAL, IN_STRING or IN_COMMENT. */
export type Condition = (typeof conditions)[keyof typeof conditions];

/** A token: its code and name, and where it is. */
export interface Token {
  code: number;
  name: string;
  /** UTF-16 code units of a string (tokenize), or bytes (tokenizeBytes). */
  from: number;
  to: number;
}

export interface KeywordOptions {
  /** Words separated by blanks, matched in any case (no NUL: a RangeError); undefined: the default list. */
  keywords1?: string;
  keywords2?: string;
}

export interface ScanOptions extends KeywordOptions {
  /** Left out: a whole text, begun in INITIAL; given: the text continues another, in this condition. */
  condition?: Condition;
}

export interface CheckOptions {
  condition?: Condition;
  /** How the bytes are read: "guess" (checkBytes's default: UTF-8 when they are, else GBK), "utf-8" (check's default) or "gbk". */
  encoding?: 'guess' | 'utf-8' | 'utf8' | 'gbk' | 'cp936' | '936';
}

/** A problem, as `formulalex --check` finds and words it. */
export interface Problem {
  /** UTF-16 code units for check, bytes for checkBytes: every character that holds one of its bytes; from === to when it names no text. */
  from: number;
  to: number;
  /** Bytes of the UTF-8 (or stored) text. */
  offset: number;
  length: number;
  /** From 1; a CR, LF or CR LF ends a line. */
  line: number;
  /** Characters of the encoding read, from 1, as the tool's --column-unit char. */
  column: number;
  /** Bytes from 1, as the tool's FILE:LINE:COLUMN. */
  byteColumn: number;
  /** The library's name of the kind: "invalid-token", "nul-byte", ... */
  kind: ProblemKind;
  severity: 'error' | 'note';
  message: string;
}

/** The problems of a text, in the order found, and the encoding it was read in. */
export interface Problems extends Array<Problem> {
  /** "utf-8" or "gbk" (a name TextDecoder knows). */
  readonly encoding: 'utf-8' | 'gbk';
}

/**
 * A scan the library could not finish, or a module restarted after a failure
 * of its own (a trap: memory that could not be had inside it, among others).
 */
export class ScanError extends Error {}

/**
 * A batch of tokens as views of the module's memory: the scanner's own
 * arrays (no other scanner, nor tokenize, writes to them), valid until the
 * scanner's next call.  Any call of the module may grow its memory, which
 * empties every view of it: copy what is kept (`slice()`).
 */
export interface RawBatch {
  count: number;
  codes: Uint8Array;
  /** Bytes. */
  offsets: Uint32Array;
  lengths: Uint32Array;
}

export class Scanner {
  private constructor();
  setKeywords(options?: KeywordOptions | null): this;
  setText(text: string): this;
  setBytes(bytes: Uint8Array): this;
  /** The next token is scanned in `condition`; before the first token, the text continues another. */
  begin(condition?: Condition): this;
  /** The condition the next token is scanned in; after the last, where the text after it would begin. */
  readonly condition: Condition;
  /**
   * The next batch as {code, name, from, to}, at most `max` tokens (a whole
   * number from 1 up, or Infinity; more than 8192, the default, is 8192);
   * empty at the end.  Another `max` throws a RangeError, one that is not a
   * number a TypeError, and the scan goes on where it was.
   */
  next(max?: number): Token[];
  /** The next batch as the scanner's own arrays; `max` as for next(). */
  nextRaw(max?: number): RawBatch;
  tokens(): Token[];
  reset(): this;
  /** Frees the scanner; any later call throws, but dispose() again, which does nothing. */
  dispose(): void;
  readonly lost: boolean;
}

export interface Formulalex {
  /** The library's version, "MAJOR.MINOR.PATCH". */
  readonly version: string;
  /** Options left out or null are no options. */
  tokenize(text: string, options?: ScanOptions | null): Token[];
  tokenizeBytes(bytes: Uint8Array, options?: ScanOptions | null): Token[];
  check(text: string, options?: CheckOptions | null): Problems;
  checkBytes(bytes: Uint8Array, options?: CheckOptions | null): Problems;
  createScanner(options?: KeywordOptions | null): Scanner;
  tokenName(code: number): string;
  /** The size of the module's memory in bytes (it grows, and never shrinks). */
  readonly memoryBytes: number;
}

/** Loads the module: formulalex.wasm beside the package by default. */
export function load(source?: string | URL | BufferSource | WebAssembly.Module): Promise<Formulalex>;
