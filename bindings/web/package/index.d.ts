// SPDX-License-Identifier: MIT
// Types of the formulalex package.

/** A row of the token table (formulalex.h's FORMULALEX_TOKEN_TABLE). */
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
}

export const tokenTable: readonly TokenRow[];
/** The command-line tool's default keyword lists. */
export const defaultKeywords1: string;
export const defaultKeywords2: string;

/** Start conditions. */
export const conditions: { readonly INITIAL: 0; readonly IN_STRING: 1; readonly IN_COMMENT: 2 };
export type Condition = 0 | 1 | 2;

/** A token: its code and name, and where it is. */
export interface Token {
  code: number;
  name: string;
  /** UTF-16 code units of a string (tokenize), or bytes (tokenizeBytes). */
  from: number;
  to: number;
}

export interface KeywordOptions {
  /** Words separated by blanks, matched in any case; undefined: the default list. */
  keywords1?: string;
  keywords2?: string;
}

export interface ScanOptions extends KeywordOptions {
  condition?: Condition;
}

export interface CheckOptions {
  condition?: Condition;
  /** checkBytes only: "guess" (default, as the tool), "utf-8" or "gbk". */
  encoding?: 'guess' | 'utf-8' | 'utf8' | 'gbk' | 'cp936' | '936';
}

/** A problem, as `formulalex --check` finds and words it. */
export interface Problem {
  /** UTF-16 code units for check, bytes for checkBytes; from === to when it names no text. */
  from: number;
  to: number;
  /** Bytes of the UTF-8 (or stored) text. */
  offset: number;
  length: number;
  /** From 1; a CR, LF or CR LF ends a line. */
  line: number;
  /** Characters from 1, as the tool's FILE:LINE:COLUMN. */
  column: number;
  byteColumn: number;
  severity: 'error' | 'note';
  message: string;
}

/** A scan the library could not finish, or a module restarted after a failure. */
export class ScanError extends Error {}

export interface RawBatch {
  count: number;
  codes: Uint8Array;
  /** Bytes, valid until the next call. */
  offsets: Uint32Array;
  lengths: Uint32Array;
}

export class Scanner {
  private constructor();
  setKeywords(options?: KeywordOptions): this;
  setText(text: string): this;
  setBytes(bytes: Uint8Array): this;
  begin(condition: Condition): this;
  /** The next batch as {code, name, from, to}; empty at the end. */
  next(max?: number): Token[];
  nextRaw(max?: number): RawBatch;
  tokens(): Token[];
  reset(): this;
  dispose(): void;
  readonly lost: boolean;
}

export interface Formulalex {
  /** The library's version, "MAJOR.MINOR.PATCH". */
  readonly version: string;
  tokenize(text: string, options?: ScanOptions): Token[];
  tokenizeBytes(bytes: Uint8Array, options?: ScanOptions): Token[];
  check(text: string, options?: CheckOptions): Problem[];
  checkBytes(bytes: Uint8Array, options?: CheckOptions): Problem[];
  createScanner(options?: KeywordOptions): Scanner;
  tokenName(code: number): string;
  /** The size of the module's memory in bytes (it grows, and never shrinks). */
  readonly memoryBytes: number;
}

/** Loads the module: formulalex.wasm beside the package by default. */
export function load(source?: string | URL | BufferSource | WebAssembly.Module): Promise<Formulalex>;
