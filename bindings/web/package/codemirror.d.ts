// SPDX-License-Identifier: MIT
// Types of formulalex/codemirror.
import type { Extension } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';
import type { Highlighter, Tag } from '@lezer/highlight';
import type { Formulalex, KeywordOptions } from './index.js';

export interface FormulaOptions extends KeywordOptions {
  /** Milliseconds after a change before check() runs; 500 by default. */
  lintDelay?: number;
}

/** The formula language: highlighting, lint, folding, completion, hover, themes. */
export function formula(fl: Formulalex, options?: FormulaOptions): Extension;
/** Other keyword lists for an editor set up with formula(). */
export function setKeywords(view: EditorView, options?: KeywordOptions): void;
/** A highlight tag per token code, below the standard tag its row names. */
export const tokenTags: readonly Tag[];
/** Gives each token's span the class fl-<the row's class>. */
export const tokenClasses: Highlighter;
/** The themes' colours by the row's class (and background, text: TOKEN_END's), from the style table. */
export const colours: {
  readonly light: Readonly<Record<string, string>>;
  readonly dark: Readonly<Record<string, string>>;
};
