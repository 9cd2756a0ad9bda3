// SPDX-License-Identifier: MIT
// formulalex in Monaco: a tokens provider whose line state is the
// scanner's start condition, light and dark themes by the token table's
// classes, and markers from check().  The caller hands in its own monaco
// namespace, so this file imports no editor.
import { colours } from './colours.js';
import { conditions, defaultKeywords1, defaultKeywords2, tokenTable } from './index.js';

const TOKEN_COMMENT = 9;
export const languageId = 'formula';

// Scopes are fl- and the row's class, apart from the base themes' names.

// A line's state: the start condition the line begins in.
class LineState {
  constructor(condition) {
    this.condition = condition;
  }

  clone() {
    return this;
  }

  equals(other) {
    return other instanceof LineState && other.condition === this.condition;
  }
}
const STATES = [conditions.INITIAL, conditions.IN_STRING, conditions.IN_COMMENT].map((c) => new LineState(c));

function themeRules(which) {
  const c = colours[which];
  return tokenTable
    .filter((row) => c[row.className])
    .map((row) => ({
      token: `fl-${row.className}`,
      foreground: c[row.className].slice(1),
      ...(row.className.startsWith('comment') ? { fontStyle: 'italic' } : {}),
    }));
}

/**
 * Registers the formula language with `monaco`: the tokens provider (each
 * line scanned with its line feed, from the condition it began in; the
 * token holding the line feed tells the next line's, as the language
 * server keeps it), the themes "formulalex-light" and "formulalex-dark",
 * and markers from check() on every model of the language.  Returns a
 * disposable that undoes it.
 */
export function registerFormula(monaco, fl, options = {}) {
  const lists = { keywords1: options.keywords1 ?? defaultKeywords1, keywords2: options.keywords2 ?? defaultKeywords2 };
  const scanner = fl.createScanner(lists);
  const disposables = [];
  if (!monaco.languages.getLanguages().some((l) => l.id === languageId))
    monaco.languages.register({ id: languageId, extensions: ['.fml'] });
  disposables.push(
    monaco.languages.setTokensProvider(languageId, {
      getInitialState: () => STATES[conditions.INITIAL],
      tokenize(line, state) {
        const tokens = scanner.setText(`${line}\n`).begin(state.condition).tokens();
        const last = tokens[tokens.length - 1];
        const shown = [];
        for (const t of tokens)
          if (t.from < line.length && (shown.length === 0 || shown[shown.length - 1].startIndex < t.from))
            shown.push({ startIndex: t.from, scopes: `fl-${tokenTable[t.code].className}` });
        return { tokens: shown, endState: STATES[last.code === TOKEN_COMMENT ? conditions.IN_COMMENT : conditions.INITIAL] };
      },
    }),
  );
  disposables.push(
    monaco.languages.setLanguageConfiguration(languageId, {
      comments: { lineComment: '//', blockComment: ['{', '}'] },
      // The tokens alone colour the text: no bracket pairs of the editor's own.
      brackets: [],
      colorizedBracketPairs: [],
    }),
  );
  for (const which of ['light', 'dark'])
    monaco.editor.defineTheme(`formulalex-${which}`, {
      base: which === 'dark' ? 'vs-dark' : 'vs',
      inherit: true,
      rules: themeRules(which),
      colors: { 'editor.background': colours[which].background, 'editor.foreground': colours[which].text },
    });

  // Markers: check() after each change, a moment later.
  const delay = options.lintDelay ?? 300;
  const severity = (p) => (p.severity === 'note' ? monaco.MarkerSeverity.Info : monaco.MarkerSeverity.Error);
  const mark = (model) => {
    if (model.isDisposed() || model.getLanguageId() !== languageId) return;
    const markers = fl.check(model.getValue(monaco.editor.EndOfLinePreference.LF)).map((p) => {
      const start = model.getPositionAt(p.from);
      const end = model.getPositionAt(p.to);
      return {
        startLineNumber: start.lineNumber,
        startColumn: start.column,
        endLineNumber: end.lineNumber,
        endColumn: end.column,
        message: p.message,
        severity: severity(p),
        source: 'formulalex',
        code: `${p.line}:${p.column}`,
      };
    });
    monaco.editor.setModelMarkers(model, 'formulalex', markers);
  };
  const watch = (model) => {
    let timer = 0;
    const later = () => {
      clearTimeout(timer);
      timer = setTimeout(() => mark(model), delay);
    };
    disposables.push(model.onDidChangeContent(later), model.onDidChangeLanguage(later));
    mark(model);
  };
  monaco.editor.getModels().forEach(watch);
  disposables.push(monaco.editor.onDidCreateModel(watch));
  return {
    dispose() {
      for (const d of disposables.splice(0)) d.dispose();
      scanner.dispose();
    },
  };
}

/** The theme that follows prefers-color-scheme: call once; it switches with the scheme. */
export function followColourScheme(monaco) {
  const media = matchMedia('(prefers-color-scheme: dark)');
  const apply = () => monaco.editor.setTheme(media.matches ? 'formulalex-dark' : 'formulalex-light');
  media.addEventListener('change', apply);
  apply();
  return { dispose: () => media.removeEventListener('change', apply) };
}
