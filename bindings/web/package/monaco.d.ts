// SPDX-License-Identifier: MIT
// Types of formulalex/monaco.  `monaco` is the namespace of monaco-editor,
// which this package does not depend on.
import type { Formulalex, KeywordOptions } from './index.js';

export interface Disposable {
  dispose(): void;
}

export interface FormulaOptions extends KeywordOptions {
  /** Milliseconds after a change before check() sets the markers; 300 by default. */
  lintDelay?: number;
}

/** The language id, "formula". */
export const languageId: string;
/** Registers the language, its tokens provider, the themes formulalex-light and formulalex-dark (from the style table), the rows' backgrounds as decorations, and markers from check(). */
export function registerFormula(monaco: any, fl: Formulalex, options?: FormulaOptions): Disposable;
/** Sets formulalex-dark or formulalex-light as prefers-color-scheme says, and follows it. */
export function followColourScheme(monaco: any): Disposable;
