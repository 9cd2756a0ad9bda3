// SPDX-License-Identifier: MIT
// formulalex in CodeMirror 6: highlighting from the library's tokens, a
// line at a time with the start condition carried from line to line (so
// that an edit rescans from the nearest line start whose condition is
// known), lint from check(), folding of brace comments, completion of
// keywords and of the names the document defines, hover text, and the
// style table's light and dark looks, which follow prefers-color-scheme.
import { autocompletion } from '@codemirror/autocomplete';
import {
  HighlightStyle,
  StreamLanguage,
  foldService,
  syntaxHighlighting,
  syntaxTree,
} from '@codemirror/language';
import { linter } from '@codemirror/lint';
import { Compartment, Facet } from '@codemirror/state';
import { EditorView, ViewPlugin, hoverTooltip } from '@codemirror/view';
import { Tag, tagHighlighter, tags } from '@lezer/highlight';

import { conditions, defaultKeywords1, defaultKeywords2, tokenCodes, tokenTable } from './index.js';
import { colours, editorLook, tokenLook } from './colours.js';

// The standard tag of a row, from the words of its style tags.
const TAG_WORDS = [
  ['error', tags.invalid],
  ['comment', tags.comment],
  ['string', tags.string],
  ['numeric', tags.number],
  ['literal', tags.literal],
  ['keyword', tags.keyword],
  ['identifier', tags.variableName],
  ['operator', tags.operator],
];

/** A highlight tag per token code, below the standard tag its row names. */
export const tokenTags = Object.freeze(
  tokenTable.map((row) => {
    const words = row.tags.split(' ');
    const parent = TAG_WORDS.find(([word]) => words.includes(word))?.[1];
    return parent ? Tag.define(parent) : Tag.define();
  }),
);

/** Each token's span carries the class `fl-` and its row's class (`fl-keyword1`). */
export const tokenClasses = tagHighlighter(
  tokenTable.map((row) => ({ tag: tokenTags[row.code], class: row.cssClass })),
);

export { colours };

// Each row's colour, background and font from the style table; the
// editor's text and background are TOKEN_END's, the gutter's text a blank's.
function theme(dark) {
  const scheme = dark ? 'dark' : 'light';
  const style = HighlightStyle.define(
    tokenTable.map((row) => {
      const look = tokenLook(row, scheme);
      return {
        tag: tokenTags[row.code],
        color: look.colour,
        ...(look.background ? { backgroundColor: look.background } : {}),
        ...(look.bold ? { fontWeight: 'bold' } : {}),
        ...(look.italic ? { fontStyle: 'italic' } : {}),
      };
    }),
    { themeType: scheme },
  );
  const editor = editorLook(scheme);
  const gutter = tokenLook(tokenTable[tokenCodes.SPACE], scheme).colour;
  return [
    EditorView.theme(
      {
        '&': { backgroundColor: editor.background, color: editor.text },
        '.cm-gutters': { backgroundColor: editor.background, color: gutter },
      },
      { dark },
    ),
    syntaxHighlighting(style),
  ];
}

// The scanner of one editor's language: each line is scanned with the line
// feed after it, from the condition its start was reached in, which the
// scanner tells at the end of the line before.  The document's first line
// begins a whole text (a byte-order mark there is a blank); every later
// line continues the text before it, begun in its condition.
//
// A parse begins where the last one left a state, or in a start state at
// the text's start; but when that lies far before the viewport, CodeMirror
// skips to the viewport and begins there in a start state.  Such a state
// is told the condition its line is reached in by the library's scan of
// the text before it (no tokens are made of that), so that the viewport
// and everything parsed after it is scanned as the whole text would be.
function lineParser(fl, lists) {
  const scanner = fl.createScanner(lists);
  const scan = (text, state) => {
    scanner.setText(`${text}\n`);
    if (!state.first) scanner.begin(state.condition);
    const tokens = scanner.tokens();
    return { tokens, next: scanner.condition };
  };
  const conditionAfter = (text) => {
    scanner.setText(text);
    while (scanner.nextRaw().count > 0);
    return scanner.condition;
  };
  let made = null; // the start state made last
  const endLine = (state, next) => {
    state.condition = next;
    state.first = false;
    state.line = null;
  };
  const language = StreamLanguage.define({
    name: 'formula',
    startState: () =>
      (made = {
        first: true,
        condition: conditions.INITIAL,
        line: null,
        at: 0,
        next: conditions.INITIAL,
      }),
    copyState: (s) => ({ ...s }),
    blankLine(state) {
      endLine(state, scan('', state).next);
    },
    token(stream, state) {
      if (stream.sol() || state.line === null) {
        const { tokens, next } = scan(stream.string, state);
        state.line = tokens;
        state.at = 0;
        state.next = next;
      }
      const { line } = state;
      // The tokens tile the line; an empty one (a token inside a
      // character, which the character before it took) is passed over.
      while (state.at < line.length - 1 && line[state.at].to <= stream.pos) ++state.at;
      const token = line[state.at++];
      stream.pos = Math.min(Math.max(token.to, stream.pos + 1), stream.string.length);
      if (stream.eol()) endLine(state, state.next);
      return tokenTable[token.code].className;
    },
    tokenTable: Object.fromEntries(tokenTable.map((row) => [row.className, tokenTags[row.code]])),
    languageData: { commentTokens: { line: '//', block: { open: '{', close: '}' } } },
  });
  // A parse that keeps a start state of its own and begins after the
  // text's start has skipped there.
  const { parser } = language;
  const createParse = parser.createParse.bind(parser);
  parser.createParse = (input, fragments, ranges) => {
    made = null;
    const parse = createParse(input, fragments, ranges);
    const { from } = ranges[0];
    if (made !== null && parse.parsedPos > from) {
      made.condition = conditionAfter(input.read(from, parse.parsedPos));
      made.first = false;
    }
    made = null;
    return parse;
  };
  return language;
}

// The syntax tree's node of a token is named by its row's class.
const NODE = Object.freeze(
  Object.fromEntries(
    Object.entries(tokenCodes).map(([name, code]) => [name, tokenTable[code].className]),
  ),
);

// Brace comments that run over lines fold from after `{` to before `}`
// (or to the end of the text when none closes them).  The walk stops at
// the first closing brace: it runs for every line the fold gutter shows.
function braceComments(state, lineStart, lineEnd) {
  const tree = syntaxTree(state);
  const cursor = tree.cursorAt(lineStart, 1);
  let open = -1;
  do {
    if (cursor.from >= lineEnd) break;
    if (
      cursor.name === NODE.COMMENT &&
      cursor.from >= lineStart &&
      state.sliceDoc(cursor.from, cursor.from + 1) === '{'
    )
      open = cursor.from;
  } while (open < 0 && cursor.next());
  if (open < 0) return null;
  let close = state.doc.length;
  while (cursor.next())
    if (cursor.name === NODE.COMMENT_END) {
      close = cursor.from;
      break;
    }
  return close > lineEnd ? { from: open + 1, to: close } : null;
}

const NAME = /[A-Za-z_\u0080-\uffff][A-Za-z0-9_\u0080-\uffff]*$/;

// The names defined in the text as far as it is parsed: a name token
// followed by `:=` or `:`.  Kept per syntax tree, which a change replaces.
const namesOfTree = new WeakMap();
function definedNames(state) {
  const tree = syntaxTree(state);
  const known = namesOfTree.get(tree);
  if (known) return known;
  const names = new Set();
  let last = null;
  tree.iterate({
    enter: (node) => {
      if (node.name === NODE.SPACE) return;
      if (node.name === NODE.OPERATOR && last !== null) {
        const op = state.sliceDoc(node.from, node.to);
        if (op === ':=' || op === ':') names.add(last);
      }
      last = node.name === NODE.NAME ? state.sliceDoc(node.from, node.to) : null;
    },
  });
  namesOfTree.set(tree, names);
  return names;
}

function completions(lists) {
  const words = (list, type, detail) =>
    list
      .split(/\s+/)
      .filter((w) => w !== '')
      .map((label) => ({ label, type, detail }));
  const fixed = [
    ...words(lists.keywords1, 'function', 'keyword list 1'),
    ...words(lists.keywords2, 'function', 'keyword list 2'),
  ];
  return (context) => {
    const word = context.matchBefore(NAME);
    if (!word || (word.from === word.to && !context.explicit)) return null;
    const own = [...definedNames(context.state)]
      .filter((n) => n !== word.text)
      .map((label) => ({ label, type: 'variable', detail: 'defined here' }));
    return { from: word.from, options: [...own, ...fixed], validFor: NAME };
  };
}

function hover() {
  return hoverTooltip((view, pos, side) => {
    const node = syntaxTree(view.state).resolveInner(pos, side);
    const row = tokenTable.find((r) => r.className === node.name);
    if (!row || row.code === tokenCodes.SPACE || row.code === tokenCodes.NEWLINE) return null;
    return {
      pos: node.from,
      end: node.to,
      above: true,
      create() {
        const dom = document.createElement('div');
        dom.className = 'cm-formulalex-hover';
        dom.textContent = `${row.name}: ${row.description}`;
        return { dom };
      },
    };
  });
}

// The editor's compartments and library, for setKeywords.
const setup = Facet.define({ combine: (values) => values[0] ?? null });

// Follows prefers-color-scheme: the colours change with it.
function followScheme(look) {
  return ViewPlugin.define((view) => {
    const media = matchMedia('(prefers-color-scheme: dark)');
    const change = () => view.dispatch({ effects: look.reconfigure(theme(media.matches)) });
    media.addEventListener('change', change);
    return { destroy: () => media.removeEventListener('change', change) };
  });
}

function languageExtensions(fl, lists) {
  return [
    lineParser(fl, lists),
    foldService.of(braceComments),
    autocompletion({ override: [completions(lists)] }),
  ];
}

function lint(fl, view) {
  return fl.check(view.state.doc.toString()).map((p) => ({
    from: p.from,
    to: p.to,
    severity: p.severity === 'note' ? 'info' : 'error',
    message: p.message,
    source: `formulalex ${p.line}:${p.column}`,
  }));
}

/**
 * The formula language for an editor: `fl` from load(); options
 * {keywords1, keywords2} as for tokenize, and `lintDelay` in milliseconds.
 */
export function formula(fl, options = {}) {
  const lists = {
    keywords1: options.keywords1 ?? defaultKeywords1,
    keywords2: options.keywords2 ?? defaultKeywords2,
  };
  const language = new Compartment();
  const look = new Compartment();
  const dark =
    typeof matchMedia === 'function' && matchMedia('(prefers-color-scheme: dark)').matches;
  return [
    setup.of({ fl, language }),
    language.of(languageExtensions(fl, lists)),
    look.of(theme(dark)),
    typeof matchMedia === 'function' ? followScheme(look) : [],
    syntaxHighlighting(tokenClasses),
    linter((view) => lint(fl, view), { delay: options.lintDelay ?? 500 }),
    hover(),
  ];
}

/** Other keyword lists for an editor set up with formula(): the text is scanned again. */
export function setKeywords(view, options = {}) {
  const config = view.state.facet(setup);
  if (config === null) throw new Error('formulalex: the editor has no formula() extension');
  const lists = {
    keywords1: options.keywords1 ?? defaultKeywords1,
    keywords2: options.keywords2 ?? defaultKeywords2,
  };
  config.fl.createScanner(lists).dispose(); // a bad list throws here, before anything changes
  view.dispatch({ effects: config.language.reconfigure(languageExtensions(config.fl, lists)) });
}
