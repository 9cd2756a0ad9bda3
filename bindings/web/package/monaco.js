// SPDX-License-Identifier: MIT
// formulalex in Monaco: a tokens provider whose line state is the
// scanner's start condition, light and dark themes from the style table,
// the rows' backgrounds as decorations, and markers from check().  The
// caller hands in its own monaco namespace, so this file imports no editor.
import { editorLook, tokenLook } from './colours.js';
import { conditions, defaultKeywords1, defaultKeywords2, tokenCodes, tokenTable } from './index.js';

export const languageId = 'formula';
const SCHEMES = Object.freeze({ light: 'vs', dark: 'vs-dark' }); // and the base theme of each

// Scopes are the rows' CSS classes (fl- and the class), apart from the
// base themes' names.

// A line's state: the start condition the line begins in, and whether it
// is the document's first line, which begins a whole text (a byte-order
// mark there is a blank) where every later one continues the text before.
class LineState {
  constructor(condition, first) {
    this.condition = condition;
    this.first = first;
  }

  clone() {
    return this;
  }

  equals(other) {
    return (
      other instanceof LineState && other.condition === this.condition && other.first === this.first
    );
  }
}
const FIRST_LINE = new LineState(conditions.INITIAL, true);
const STATES = [];
for (const condition of Object.values(conditions))
  STATES[condition] = new LineState(condition, false);

// Monaco draws a theme rule's colour and font but not its background: the
// rows with one get a decoration of their class, coloured by a style sheet
// per base theme.
const PAINTED = new Set(
  tokenTable
    .filter(
      (row) =>
        row.code !== tokenCodes.END &&
        Object.keys(SCHEMES).some((s) => tokenLook(row, s).background),
    )
    .map((row) => row.code),
);

function themeRules(scheme) {
  return tokenTable.map((row) => {
    const look = tokenLook(row, scheme);
    return {
      token: row.cssClass,
      foreground: look.colour.slice(1),
      ...(look.background ? { background: look.background.slice(1) } : {}),
      fontStyle: [look.bold ? 'bold' : '', look.italic ? 'italic' : '']
        .filter((w) => w !== '')
        .join(' '),
    };
  });
}

function backgroundSheet() {
  const rules = [];
  for (const [scheme, base] of Object.entries(SCHEMES))
    for (const code of PAINTED) {
      const { background } = tokenLook(tokenTable[code], scheme);
      if (background)
        rules.push(
          `.monaco-editor.${base} .${tokenTable[code].cssClass} { background-color: ${background}; }`,
        );
    }
  return rules.join('\n');
}

// Offsets of a text to Monaco's positions (lines and columns from 1).
function positions(text) {
  const starts = [0];
  for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) starts.push(at + 1);
  return (offset) => {
    let low = 0;
    let high = starts.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (starts[middle] <= offset) low = middle;
      else high = middle - 1;
    }
    return { lineNumber: low + 1, column: offset - starts[low] + 1 };
  };
}

/**
 * Registers the formula language with `monaco`: the tokens provider (each
 * line scanned with its line feed, from the condition it began in, which
 * the scanner tells at the end of the line before), the themes
 * "formulalex-light" and "formulalex-dark" from the style table, the rows'
 * backgrounds and the markers from check() on every model of the language.
 * Returns a disposable that undoes it.
 */
export function registerFormula(monaco, fl, options = {}) {
  const lists = {
    keywords1: options.keywords1 ?? defaultKeywords1,
    keywords2: options.keywords2 ?? defaultKeywords2,
  };
  const scanner = fl.createScanner(lists);
  const disposables = [];
  if (!monaco.languages.getLanguages().some((l) => l.id === languageId))
    monaco.languages.register({ id: languageId, extensions: ['.fml'] });
  disposables.push(
    monaco.languages.setTokensProvider(languageId, {
      getInitialState: () => FIRST_LINE,
      tokenize(line, state) {
        scanner.setText(`${line}\n`);
        if (!state.first) scanner.begin(state.condition);
        const shown = [];
        // The tokens tile the line; an empty one (a token inside a
        // character, which the character before it took) shows nothing.
        for (const t of scanner.tokens())
          if (t.from < line.length && t.to > t.from)
            shown.push({ startIndex: t.from, scopes: tokenTable[t.code].cssClass });
        return { tokens: shown, endState: STATES[scanner.condition] };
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
  for (const [scheme, base] of Object.entries(SCHEMES)) {
    const editor = editorLook(scheme);
    monaco.editor.defineTheme(`formulalex-${scheme}`, {
      base,
      inherit: true,
      rules: themeRules(scheme),
      colors: { 'editor.background': editor.background, 'editor.foreground': editor.text },
    });
  }
  if (typeof document === 'object' && PAINTED.size > 0) {
    const sheet = document.createElement('style');
    sheet.dataset.formulalex = 'backgrounds';
    sheet.textContent = backgroundSheet();
    document.head.append(sheet);
    disposables.push({ dispose: () => sheet.remove() });
  }

  // The text as the tokens provider reads it (lines ended by a line feed).
  const textOf = (model) => model.getValue(monaco.editor.EndOfLinePreference.LF);
  const live = (model) => !model.isDisposed() && model.getLanguageId() === languageId;

  // Backgrounds: the tokens of the rows with one, right after each change.
  const painted = new Map(); // model -> its decorations
  const paint = (model) => {
    const text = live(model) ? textOf(model) : '';
    const at = positions(text);
    const marks = [];
    if (text !== '')
      for (const t of fl.tokenize(text, lists))
        if (PAINTED.has(t.code) && t.to > t.from) {
          const start = at(t.from);
          const end = at(t.to);
          marks.push({
            range: {
              startLineNumber: start.lineNumber,
              startColumn: start.column,
              endLineNumber: end.lineNumber,
              endColumn: end.column,
            },
            options: { inlineClassName: tokenTable[t.code].cssClass },
          });
        }
    if (!model.isDisposed())
      painted.set(model, model.deltaDecorations(painted.get(model) ?? [], marks));
  };

  // Markers: check() after each change, a moment later.
  const delay = options.lintDelay ?? 300;
  const severity = (p) =>
    p.severity === 'note' ? monaco.MarkerSeverity.Info : monaco.MarkerSeverity.Error;
  const mark = (model) => {
    if (!live(model)) return;
    const text = textOf(model);
    const at = positions(text);
    const markers = fl.check(text).map((p) => {
      const start = at(p.from);
      const end = at(p.to);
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
    let paintTimer = 0;
    const later = () => {
      clearTimeout(timer);
      timer = setTimeout(() => mark(model), delay);
      clearTimeout(paintTimer);
      paintTimer = setTimeout(() => paint(model), 0);
    };
    disposables.push(model.onDidChangeContent(later), model.onDidChangeLanguage(later));
    disposables.push({ dispose: () => [timer, paintTimer].forEach(clearTimeout) });
    paint(model);
    mark(model);
  };
  monaco.editor.getModels().forEach(watch);
  disposables.push(monaco.editor.onDidCreateModel(watch));
  return {
    dispose() {
      for (const d of disposables.splice(0)) d.dispose();
      for (const [model, ids] of painted) if (!model.isDisposed()) model.deltaDecorations(ids, []);
      painted.clear();
      scanner.dispose();
    },
  };
}

/** The theme that follows prefers-color-scheme: call once; it switches with the scheme. */
export function followColourScheme(monaco) {
  const media = matchMedia('(prefers-color-scheme: dark)');
  const apply = () =>
    monaco.editor.setTheme(media.matches ? 'formulalex-dark' : 'formulalex-light');
  media.addEventListener('change', apply);
  apply();
  return { dispose: () => media.removeEventListener('change', apply) };
}
