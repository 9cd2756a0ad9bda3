// SPDX-License-Identifier: MIT
// The editors' looks and line states without an editor: the token table's
// colours, backgrounds and fonts are the native style table's (as the
// tool's HTML page shows them), Monaco's themes give each row exactly
// those, and its tokens provider keeps the start condition and the first
// line's byte-order mark, through a stand-in for the monaco namespace.
// And the package's hand-written JavaScript holds no token code,
// condition, word rule or encoding as a number.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import test from 'node:test';

import { packageDir, pkg, tool, writeWork } from './support.js';

const fl = await pkg.load();
const { tokenTable, tokenCodes, conditions } = pkg;
const imported = (file) => import(pathToFileURL(join(packageDir, file)).href);
const { colours } = await imported('colours.js');
const monacoSupport = await imported('monaco.js');

// The native style table as the tool's HTML page writes it: per scheme,
// the look of each class and of the page (TOKEN_END's colours).
function nativeLooks() {
  const html = execFileSync(tool, ['--format', 'html', writeWork('palette.fml', 'A;')], {
    encoding: 'utf8',
  });
  const style = html.match(/<style>([\s\S]*?)<\/style>/)[1];
  const at = style.indexOf('@media (prefers-color-scheme: dark)');
  assert.ok(at > 0, 'the page has a dark scheme');
  const read = (css) => {
    const looks = {};
    for (const [, selector, body] of css.matchAll(/(?:^|\n)([.\w-]+)\{([^}]*)\}/g)) {
      const props = Object.fromEntries(
        body
          .split(';')
          .filter(Boolean)
          .map((p) => p.split(':')),
      );
      looks[selector] = {
        colour: props.color ?? '',
        background: props.background ?? '',
        bold: props['font-weight'] === 'bold',
        italic: props['font-style'] === 'italic',
      };
    }
    return looks;
  };
  return { light: read(style.slice(0, at)), dark: read(style.slice(at)) };
}
const native = nativeLooks();
const SCHEMES = { light: ['light', 'lightBackground'], dark: ['dark', 'darkBackground'] };
// Every row that a token can have (TOKEN_END is the editor's own look).
const TOKEN_ROWS = tokenTable.filter((row) => row.code !== tokenCodes.END);

test("the token table's colours, backgrounds and fonts are the native style table's", () => {
  for (const [scheme, [colour, background]] of Object.entries(SCHEMES)) {
    for (const row of TOKEN_ROWS) {
      const words = row.font.split(' ');
      assert.deepEqual(
        {
          colour: row[colour],
          background: row[background],
          bold: words.includes('bold'),
          italic: words.includes('italic'),
        },
        native[scheme][`.${row.cssClass}`],
        `${row.name}, ${scheme}`,
      );
    }
    const end = tokenTable[tokenCodes.END];
    assert.equal(native[scheme].body.colour, end[colour]);
    assert.equal(native[scheme].body.background, end[background]);
  }
});

test("the colours export is the table's, by class", () => {
  for (const scheme of Object.keys(SCHEMES)) {
    for (const row of TOKEN_ROWS)
      assert.equal(
        colours[scheme][row.className],
        native[scheme][`.${row.cssClass}`].colour,
        row.name,
      );
    assert.equal(colours[scheme].text, native[scheme].body.colour);
    assert.equal(colours[scheme].background, native[scheme].body.background);
  }
});

// A stand-in for the monaco namespace: what registerFormula defines and
// registers, and models of text.
function standInMonaco() {
  const got = { themes: {}, provider: null, markers: new Map(), decorations: new Map() };
  const disposable = { dispose() {} };
  const monaco = {
    languages: {
      getLanguages: () => [],
      register: () => {},
      setTokensProvider: (id, provider) => {
        got.provider = provider;
        return disposable;
      },
      setLanguageConfiguration: () => disposable,
    },
    editor: {
      defineTheme: (name, theme) => {
        got.themes[name] = theme;
      },
      getModels: () => [],
      onDidCreateModel: () => disposable,
      setModelMarkers: (model, owner, markers) => got.markers.set(model, markers),
      EndOfLinePreference: { LF: 1 },
    },
    MarkerSeverity: { Info: 2, Error: 8 },
  };
  return { monaco, got };
}

test("Monaco's themes give each row exactly the style table's colour, background and font", () => {
  const { monaco, got } = standInMonaco();
  const registered = monacoSupport.registerFormula(monaco, fl);
  const bases = { light: 'vs', dark: 'vs-dark' };
  for (const scheme of Object.keys(SCHEMES)) {
    const theme = got.themes[`formulalex-${scheme}`];
    assert.equal(theme.base, bases[scheme]);
    for (const row of TOKEN_ROWS) {
      const rules = theme.rules.filter((r) => r.token === row.cssClass);
      assert.equal(rules.length, 1, row.name);
      const look = native[scheme][`.${row.cssClass}`];
      const want = {
        token: row.cssClass,
        foreground: look.colour.slice(1),
        fontStyle: [look.bold && 'bold', look.italic && 'italic'].filter(Boolean).join(' '),
      };
      if (look.background) want.background = look.background.slice(1);
      assert.deepEqual(rules[0], want, `${row.name}, ${scheme}`);
    }
    assert.deepEqual(theme.colors, {
      'editor.background': native[scheme].body.background,
      'editor.foreground': native[scheme].body.colour,
    });
  }
  registered.dispose();
});

test("Monaco's tokens provider: the first line begins a whole text, each later one the condition left", () => {
  const { monaco, got } = standInMonaco();
  const registered = monacoSupport.registerFormula(monaco, fl);
  const { provider } = got;
  const lines = ['\ufeffA:={note', 'still}\ufeffB', "'open", 'X@é中;'];
  let state = provider.getInitialState();
  const shown = [];
  for (const line of lines) {
    const { tokens, endState } = provider.tokenize(line, state);
    // Runs of one scope (a comment may come in more than one token).
    const runs = tokens
      .map((t) => [t.startIndex, t.scopes])
      .filter((t, i, all) => i === 0 || all[i - 1][1] !== t[1]);
    shown.push([runs, endState.condition]);
    assert.ok(endState.equals(endState.clone()));
    assert.ok(!endState.equals(provider.getInitialState()), 'no later line is the first');
    state = endState;
  }
  const css = (code) => tokenTable[code].cssClass;
  assert.deepEqual(shown, [
    // The mark is a blank on the first line; the comment runs on.
    [
      [
        [0, css(tokenCodes.SPACE)],
        [1, css(tokenCodes.NAME)],
        [2, css(tokenCodes.OPERATOR)],
        [4, css(tokenCodes.COMMENT)],
      ],
      conditions.IN_COMMENT,
    ],
    // On a later line the mark is text: part of the name B.
    [
      [
        [0, css(tokenCodes.COMMENT)],
        [5, css(tokenCodes.COMMENT_END)],
        [6, css(tokenCodes.NAME)],
      ],
      conditions.INITIAL,
    ],
    // A line feed ends a string: the next line is formula text.
    [[[0, css(tokenCodes.STRING)]], conditions.INITIAL],
    // 中 is the name's, as its first byte is; the empty invalid token shows nothing.
    [
      [
        [0, css(tokenCodes.NAME)],
        [1, css(tokenCodes.INVALID)],
        [2, css(tokenCodes.NAME)],
        [4, css(tokenCodes.OPERATOR)],
      ],
      conditions.INITIAL,
    ],
  ]);
  // The same lines from a state of IN_COMMENT that is not the first line's:
  // the mark is text there too.
  const later = provider.tokenize('\ufeffA', state);
  assert.deepEqual(
    later.tokens.map((t) => t.scopes),
    [css(tokenCodes.NAME)],
  );
  registered.dispose();
});

// The package's JavaScript written by hand: every .js file that the build
// did not generate.
function handWritten() {
  return readdirSync(packageDir)
    .filter((f) => f.endsWith('.js'))
    .map((f) => ({ file: f, text: readFileSync(join(packageDir, f), 'utf8') }))
    .filter(({ text }) => !/^\/\/ Generated by the build/m.test(text));
}

// A number where a token code, condition, word rule, encoding or severity
// belongs: compared with a value that names one, given as one, declared as
// one of the header's names, or indexing a table of them.
const LITERALS = [
  /\b\w*(?:code|condition|encoding|kind|severity|rule|state)\w*\s*(?:[!=]==?|[<>]=?)\s*\d/i,
  /\b(?:code|condition|encoding|kind|severity|rule)\s*:\s*\d/i,
  /(?:[!=]==?)\s*(?:[1-9]|[12]\d|3[01])\b(?![.x\d])/,
  /\b(?:TOKEN_\w+|WORDS_\w+|INITIAL|IN_STRING|IN_COMMENT|GUESS|UTF8|GBK|ERROR|NOTE)\s*[:=]\s*\d/,
  /['"]?\b(?:guess|utf-?8|gbk|cp936)['"]?\s*:\s*\d/i,
  /\b(?:tokenTable|STATES|NAMES|problemKinds|begin|tokenName)\s*[[(]\s*\d/,
];
const found = (text) => {
  // Comments may name the numbers; strings and code may not.
  const code = text.replace(/\/\*[\s\S]*?\*\//g, '').replace(/(^|[^:'"`\\])\/\/.*$/gm, '$1');
  return code
    .split('\n')
    .flatMap((line, i) =>
      LITERALS.some((re) => re.test(line)) ? [`${i + 1}: ${line.trim()}`] : [],
    );
};

test("the package's JavaScript holds no token code, condition, word rule or encoding as a number", () => {
  const files = handWritten();
  assert.deepEqual(files.map((f) => f.file).sort(), [
    'codemirror.js',
    'colours.js',
    'index.js',
    'monaco.js',
  ]);
  for (const { file, text } of files) assert.deepEqual(found(text), [], file);
});

test('the check finds such numbers', () => {
  const written = [
    'const TOKEN_COMMENT = 9;',
    'return last.code === 9 ? 2 : 0;',
    'if (t.code !== 15) shown.push(t);',
    'scanner.setText(text).begin(2);',
    'const row = tokenTable[17];',
    'export const conditions = Object.freeze({ INITIAL: 0, IN_STRING: 1, IN_COMMENT: 2 });',
    'const WORDS_UPPER_CASED = 1;',
    "const ENCODINGS = Object.freeze({ guess: 0, 'utf-8': 1, gbk: 2 });",
    'fl.tokenize(text, { condition: 2 });',
    'if (kind === 2) throw new ScanError(message);',
  ];
  for (const line of written) assert.equal(found(line).length, 1, line);
  // What the package may hold: sizes, bytes of UTF-8 and UTF-16, counts.
  for (const line of [
    'if (count === 0) return;',
    'if (c < 0x80) bytes = 1;',
    "const url = '//';",
    '// code 9 is TOKEN_COMMENT',
  ])
    assert.deepEqual(found(line), [], line);
});
