// SPDX-License-Identifier: MIT
// The extension in VS Code itself (code-server in Chromium), checked as a
// user would see it: every character's colour follows the library's token
// for it through the style table, before and while typing, deleting and
// pasting; the Problems panel says what `formulalex --check` says; hover,
// completion, definition, references, rename, folding and the outline
// answer; a wrong formulalex.server.path is reported; a killed server is
// started again; a GBK file is read as GBK; the package for VS Code for the
// Web colours and checks without a server.  The environment names what was
// built:
//   FORMULALEX_VSIX_DIR   the packages (BUILD/editors/vscode), with
//                         token-styles.json, the token table's rows
//   FORMULALEX_TOOL       the formulalex tool
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import test from 'node:test';
import { fileURLToPath } from 'node:url';

import { startVSCode, workDir } from './harness.js';

const documents =
  process.env.FORMULALEX_DOCUMENTS || join(dirname(fileURLToPath(import.meta.url)), 'documents');
const packages = process.env.FORMULALEX_VSIX_DIR;
const tool = process.env.FORMULALEX_TOOL;
const version = JSON.parse(
  readFileSync(join(packages, 'stage-linux-x64', 'package.json'), 'utf8'),
).version;
const linuxPackage = join(packages, `formulalex-linux-x64-${version}.vsix`);
const universalPackage = join(packages, `formulalex-${version}.vsix`);
const webPackage = join(packages, `formulalex-web-${version}.vsix`);
// The stage builds these when the Windows and WebAssembly builds are there.
const lacking = (file) => !existsSync(file) && `no ${file}`;
const rows = JSON.parse(readFileSync(join(packages, 'token-styles.json'), 'utf8'));

// Each code's semantic selector ("function.defaultLibrary"), or undefined
// for a code that is sent as no semantic token.
const selectors = rows.map((row) =>
  row.semanticType === ''
    ? undefined
    : [row.semanticType, ...row.semanticModifiers.split(' ').filter(Boolean)].join('.'),
);

// The style table's light look of each selector (its first row's), as the
// theme's colour rules; the look each code is then drawn in.
const rules = {};
for (const row of rows) {
  const selector = selectors[row.code];
  if (selector === undefined || selector in rules) continue;
  rules[selector] = {
    foreground: row.light,
    bold: row.font.includes('bold'),
    italic: row.font.includes('italic'),
  };
}
const rgb = (hex) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(', ')})`;
const looks = rows.map((row) => {
  const rule = rules[selectors[row.code]];
  return rule && { color: rgb(rule.foreground), bold: rule.bold, italic: rule.italic };
});

const SETTINGS = {
  'workbench.colorTheme': 'Default Light Modern',
  'editor.semanticTokenColorCustomizations': { enabled: true, rules },
  'editor.minimap.enabled': false,
  'editor.bracketPairColorization.enabled': false,
  'editor.guides.bracketPairs': false,
  'editor.matchBrackets': 'never',
  'editor.occurrencesHighlight': 'off',
  'editor.selectionHighlight': false,
  'editor.quickSuggestions': { other: false, comments: false, strings: false },
  'editor.hover.enabled': true,
  'files.insertFinalNewline': false,
  'files.autoSave': 'off',
  // What is typed is what the document gets.
  'editor.autoClosingBrackets': 'never',
  'editor.autoClosingQuotes': 'never',
  'editor.autoIndent': 'none',
};

// The library's token code of each character, by line and column (from 1):
// the tool's JSON Lines of `text`, read in `encoding`.
// `options` are more of the tool's options (keyword lists).
function libraryCodes(text, encoding, name, options = []) {
  const file = join(workDir('tokens'), name);
  writeFileSync(
    file,
    encoding === 'gbk'
      ? execFileSync('iconv', ['-f', 'utf-8', '-t', 'gbk'], { input: text })
      : text,
  );
  const out = execFileSync(tool, ['--format', 'json', '--encoding', encoding, ...options, file], {
    encoding: 'utf8',
  });
  const codes = [];
  for (const line of out.split('\n').filter(Boolean)) {
    const token = JSON.parse(line);
    let at = { line: token.line, column: token.char_column };
    for (const c of token.text) {
      if (c === '\n') {
        at = { line: at.line + 1, column: 1 };
        continue;
      }
      (codes[at.line] ??= [])[at.column] = token.code;
      at.column += 1;
    }
  }
  return codes;
}

// Where the editor's drawing differs from the library's tokens: one line of
// text for each character drawn in another look than its token's.
function mismatches(lines, codes) {
  const found = [];
  for (const { line, spans } of lines) {
    let column = 1;
    for (const span of spans) {
      for (const c of span.text) {
        const code = codes[line]?.[column];
        const look = code === undefined ? undefined : looks[code];
        const bold = Number(span.fontWeight) >= 600;
        const italic = span.fontStyle === 'italic';
        if (
          look &&
          c !== ' ' &&
          (span.color !== look.color || bold !== look.bold || italic !== look.italic)
        ) {
          found.push(
            `${line}:${column} "${c}" is ${span.color}${bold ? ' bold' : ''}${italic ? ' italic' : ''}, ` +
              `but ${rows[code].name} is ${look.color}${look.bold ? ' bold' : ''}${look.italic ? ' italic' : ''}`,
          );
        }
        column += 1;
      }
    }
  }
  return found;
}

// The active editor's whole text, as drawn (the documents here fit the window).
async function shownText(vs) {
  return (await vs.editorLines())
    .filter((l) => l.line !== undefined)
    .map((l) => l.text)
    .join('\n');
}

// Waits until every character the editor draws has its token's look (the
// tool given `options`), and fails with the differences when it does not
// come to that.
async function coloursFollowTheLibrary(vs, encoding, what, options = []) {
  let found = [];
  for (let tries = 0; tries < 60; ++tries) {
    const lines = await vs.editorLines();
    const text = lines
      .filter((l) => l.line !== undefined)
      .map((l) => l.text)
      .join('\n');
    found = mismatches(lines, libraryCodes(`${text}\n`, encoding, 'shown.fml', options));
    if (found.length === 0 && lines.some((l) => l.spans.length > 1)) return;
    await new Promise((r) => setTimeout(r, 500));
  }
  await vs.screenshot(join(vs.dirs.work, 'colours.png'));
  assert.fail(
    `${what}: ${found.length} characters drawn unlike their tokens:\n${found.slice(0, 20).join('\n')}`,
  );
}

// The tool's problems of `file`, as the Problems panel lists them.
function checkedProblems(file, encoding) {
  let out = '';
  try {
    out = execFileSync(tool, ['--check', '--column-unit', 'char', '--encoding', encoding, file], {
      encoding: 'utf8',
    });
  } catch (e) {
    out = e.stdout;
  }
  return out
    .split('\n')
    .filter(Boolean)
    .map((line) => {
      const [, at, column, severity, message] = /:(\d+):(\d+): (error|note): (.*)$/.exec(line);
      return {
        message,
        line: Number(at),
        column: Number(column),
        severity: severity === 'error' ? 'error' : 'info',
      };
    });
}

const sorted = (problems) =>
  [...problems].sort(
    (a, b) => a.line - b.line || a.column - b.column || a.message.localeCompare(b.message),
  );

// Checks that the Problems panel lists `want` for `file`, each once: a
// second copy (pushed to a client that pulls) would come after the first,
// so the panel is read again a while after they are all there.
async function problemsAre(vs, file, want) {
  const own = async () =>
    (await vs.problems()).filter((p) => p.file === file).map(({ file: _, ...p }) => p);
  await waitFor(`the problems of ${file}`, async () => (await own()).length >= want.length);
  await new Promise((r) => setTimeout(r, 2000));
  assert.deepEqual(sorted(await own()), sorted(want), file);
}

// The pids of the language servers running from `extensions`.
function servers(extensions) {
  return execFileSync('ps', ['-e', '-o', 'pid=,args='], { encoding: 'utf8' })
    .split('\n')
    .filter((l) => l.includes(extensions) && /formulalex-lsp/.test(l))
    .map((l) => Number(l.trim().split(/\s+/)[0]));
}

async function waitFor(what, probe) {
  for (let tries = 0; tries < 120; ++tries) {
    const value = await probe();
    if (value) return value;
    await new Promise((r) => setTimeout(r, 500));
  }
  assert.fail(`waited in vain for ${what}`);
}

// Whether the status bar shows `text` (the cursor's "Ln 4, Col 1").
function statusSays(vs, text) {
  return vs.page.$$eval(
    '.statusbar-item',
    (items, want) => items.some((i) => i.textContent.includes(want)),
    text,
  );
}

// Puts `text` on the clipboard, which the page may read and write.
async function toClipboard(vs, text) {
  const origin = new URL(vs.page.url()).origin;
  await vs.page
    .browserContext()
    .overridePermissions(origin, [
      'clipboard-read',
      'clipboard-write',
      'clipboard-sanitized-write',
    ]);
  await vs.page.evaluate((t) => navigator.clipboard.writeText(t), text);
}

// Writes the user settings as a user does: the settings file opened in the
// editor, its text replaced from the clipboard, saved and closed.
async function setUserSettings(vs, settings) {
  await toClipboard(vs, JSON.stringify(settings, null, 2));
  await vs.runCommand('Preferences: Open User Settings (JSON)');
  await waitFor('the settings in the editor', () =>
    vs.page.$$eval('.part.editor .editor-group-container.active .tab.active .label-name', (tabs) =>
      tabs.some((e) => e.textContent === 'settings.json'),
    ),
  );
  await vs.press('Control+Home');
  await vs.waitForText('"security.workspace.trust.enabled"');
  const dirty = () =>
    vs.page.$$eval('.part.editor .editor-group-container.active .tab.active', (tabs) =>
      tabs.some((e) => e.classList.contains('dirty')),
    );
  await vs.press('Control+A');
  // The paste reads the clipboard first: the text is the new one once the
  // file is marked changed, and it is saved once the mark is gone.
  await vs.press('Control+V');
  await waitFor('the settings pasted', dirty);
  await vs.press('Control+S');
  await waitFor('the settings saved', async () => !(await dirty()));
  await vs.runCommand('View: Close Editor');
}

// The file the output channel "formulalex" is written to.
function outputLog(vs) {
  const logs = join(vs.dirs.userData, 'logs');
  const found = execFileSync('find', [logs, '-name', '*-formulalex.log'], {
    encoding: 'utf8',
  }).split('\n')[0];
  assert.ok(found, `no log of the channel formulalex under ${logs}`);
  return found;
}

// The texts of the notifications on screen.
async function notifications(vs) {
  return vs.page.$$eval('.notifications-toasts .notification-list-item-message', (items) =>
    items.map((i) => i.textContent),
  );
}

// Runs `check` as the subtest `name` of `t` (with `options`), with a
// screenshot of the window in the session's folder when it fails.
function step(t, vs, name, ...rest) {
  const check = rest.pop();
  const options = rest[0] ?? {};
  return t.test(name, options, async () => {
    try {
      await check();
    } catch (e) {
      if (vs) {
        const file = join(vs.dirs.work, `${name.replace(/\W+/g, '_')}.png`);
        await vs.screenshot(file).catch(() => {});
        e.message += ` (the window: ${file})`;
      }
      throw e;
    }
  });
}

// The steps of a session on a folder with signals.fml and mistakes.fml,
// read in `encoding`: the colours as opened (then `more`), the problems.
async function coloursAndProblems(t, vs, folder, encoding, what, more = async () => {}) {
  await step(t, vs, 'colours', async () => {
    await vs.openFile('signals.fml');
    await vs.waitForText('信号:CROSS(MA5,均线)');
    await coloursFollowTheLibrary(vs, encoding, what);
    await more();
  });
  await step(t, vs, 'problems', async () => {
    await vs.openFile('mistakes.fml');
    await problemsAre(vs, 'mistakes.fml', checkedProblems(join(folder, 'mistakes.fml'), encoding));
  });
}

function folderWith(name, files) {
  const folder = join(workDir(name), 'folder');
  mkdirSync(folder, { recursive: true });
  for (const file of files) copyFileSync(join(documents, file), join(folder, file));
  return folder;
}

test('a UTF-8 formula in VS Code: colours, problems and the language features', async (t) => {
  const folder = folderWith('utf8', ['signals.fml', 'mistakes.fml', 'open_comment.fml']);
  const vs = await startVSCode(t, { folder, vsix: [linuxPackage], settings: SETTINGS });

  await step(t, vs, 'colours before typing', async () => {
    await vs.openFile('signals.fml');
    await vs.waitForText('信号:CROSS(MA5,均线)');
    await coloursFollowTheLibrary(vs, 'utf-8', 'the file as opened');
  });

  await step(t, vs, 'colours while typing key by key, deleting and pasting', async () => {
    // A new last line, typed a key at a time.
    await vs.press('Control+End');
    await vs.press('Enter');
    await vs.type('新:=MA5*2+均线;');
    await vs.waitForText('新:=MA5*2+均线;');
    await coloursFollowTheLibrary(vs, 'utf-8', 'after typing a line');
    // A brace opened at the start of line 3 makes the rest a comment, and
    // the rest is code again when it goes.
    await vs.cursorTo(3, 1);
    await vs.type('{');
    await vs.waitForText('{MA5:=MA(CLOSE,5);');
    await coloursFollowTheLibrary(vs, 'utf-8', 'after opening a comment');
    await vs.press('Backspace');
    await vs.waitForText('MA5:=MA(CLOSE,5);');
    await coloursFollowTheLibrary(vs, 'utf-8', 'after deleting the brace');
    // A whole line deleted.
    await vs.cursorTo(5, 1);
    await vs.press('Control+Shift+K');
    await coloursFollowTheLibrary(vs, 'utf-8', 'after deleting a line');
    // Lines pasted from the clipboard: a comment across lines, a string
    // left open, Chinese names.
    const pasted = "{ 粘贴的\n注释 }X:=1;\n买点:CROSS(X,2),COLORRED;\nS:='未闭\n";
    await toClipboard(vs, pasted);
    await vs.cursorTo(3, 1);
    await vs.press('Control+V');
    await vs.waitForText('买点:CROSS(X,2),COLORRED;');
    await coloursFollowTheLibrary(vs, 'utf-8', 'after pasting');
    await vs.runCommand('File: Revert File');
    await vs.waitForText('MA5:=MA(CLOSE,5);');
  });

  await step(t, vs, 'the Problems panel says what formulalex --check says', async () => {
    for (const file of ['mistakes.fml', 'open_comment.fml']) {
      await vs.openFile(file);
      const want = checkedProblems(join(folder, file), 'utf-8');
      assert.ok(want.length > 0);
      await problemsAre(vs, file, want);
    }
  });

  await step(t, vs, 'hover, completion, definition and references', async () => {
    await vs.openFile('signals.fml');
    await vs.waitForText('差:MA5-均线;');
    // On MA5 of 差:MA5-均线; (a Chinese line).
    assert.match(await vs.hover(5, 4), /MA5.*defined at line 3/s);
    await vs.press('Control+End');
    await vs.press('Enter');
    await vs.type('X:=MA');
    await vs.press('Control+Space');
    const labels = await waitFor('the completion list', () =>
      vs.page
        .$$eval('.suggest-widget.visible .monaco-list-row .label-name', (r) =>
          r.map((e) => e.textContent),
        )
        .then((l) => l.length > 0 && l),
    );
    for (const label of ['MA', 'MA5']) assert.ok(labels.includes(label), JSON.stringify(labels));
    await vs.press('Escape');
    await vs.runCommand('File: Revert File');
    await vs.waitForLines((lines) => !lines.some((l) => l.text === 'X:=MA'));
    // On 均线 of 信号:CROSS(MA5,均线): its definition is line 4, and it is
    // named three times (not in the comment).
    await vs.cursorTo(6, 15);
    await vs.press('F12');
    await waitFor('the cursor on the definition', () => statusSays(vs, 'Ln 4, Col 1'));
    await vs.cursorTo(6, 15);
    await vs.press('Shift+F12');
    const title = await waitFor('the references', () =>
      vs.page.$eval('.peekview-widget .peekview-title', (e) => e.textContent).catch(() => false),
    );
    assert.match(title, /References? \(3\)/);
    await vs.press('Escape');
  });

  await step(t, vs, 'rename on Chinese lines', async () => {
    const rename = async (line, column, name) => {
      await vs.cursorTo(line, column);
      // F2 itself does not reach the workbench in headless Chromium.
      await vs.runCommand('Rename Symbol');
      const input = await vs.page.waitForSelector('.rename-box input', { visible: true });
      await waitFor('the rename box focused', () =>
        input.evaluate((e) => e === document.activeElement),
      );
      await input.evaluate((e) => e.select());
      await vs.type(name);
      await vs.press('Enter');
    };
    await vs.openFile('signals.fml');
    await vs.waitForText('差:MA5-均线;');
    await rename(6, 15, '长线');
    await vs.waitForText('信号:CROSS(MA5,长线),COLORRED,LINETHICK2;');
    await rename(5, 3, 'MA10');
    await vs.waitForText('信号:CROSS(MA10,长线),COLORRED,LINETHICK2;');
    assert.deepEqual((await shownText(vs)).split('\n').slice(0, 8), [
      '{ 均线交叉的信号:',
      '  短期与长期 MA CLOSE 5 }',
      'MA10:=MA(CLOSE,5);',
      '长线:=MA(CLOSE,20);',
      '差:MA10-长线;',
      '信号:CROSS(MA10,长线),COLORRED,LINETHICK2;',
      "DRAWTEXT(信号,LOW*0.98,'金叉'),COLOR00FF00,STICK;",
      '// 行注释 MA5',
    ]);
    await coloursFollowTheLibrary(vs, 'utf-8', 'after renaming');
    await vs.runCommand('File: Revert File');
    await vs.waitForText('MA5:=MA(CLOSE,5);');
  });

  await step(t, vs, 'folding of a brace comment, and the outline', async () => {
    await vs.cursorTo(1, 1);
    await vs.runCommand('Fold');
    await vs.waitForLines((lines) => lines[1]?.line === 3);
    await vs.runCommand('Unfold');
    await vs.waitForLines((lines) => lines[1]?.line === 2);
    await vs.runCommand('Explorer: Focus on Outline View');
    const names = await waitFor('the outline', () =>
      vs.page
        .$$eval('.outline-pane .monaco-list-row .label-name', (r) => r.map((e) => e.textContent))
        .then((l) => l.length > 0 && l),
    );
    for (const name of ['MA5', '均线', '差', '信号'])
      assert.ok(names.includes(name), JSON.stringify(names));
  });

  await step(t, vs, 'settings reach the server, and its log is in the output channel', async () => {
    const before = JSON.parse(
      readFileSync(join(vs.dirs.userData, 'User', 'settings.json'), 'utf8'),
    );
    await setUserSettings(vs, { ...before, 'formulalex.keywords1': 'MA5 cross' });
    await vs.openFile('signals.fml');
    await coloursFollowTheLibrary(vs, 'utf-8', 'with the setting keywords1', [
      '--keywords1',
      'MA5 cross',
    ]);
    // A value the server refuses: it says so, and logs the refusal.
    await setUserSettings(vs, { ...before, 'formulalex.maxDiagnostics': 0 });
    await waitFor('the refusal', async () =>
      (await notifications(vs)).some((n) => n.includes('formulalex.maxDiagnostics')),
    );
    await vs.runCommand('Output: Show Output Channels...', 'formulalex');
    const log = await waitFor('the log', async () => {
      const text = readFileSync(outputLog(vs), 'utf8');
      return text.includes('workspace/didChangeConfiguration') && text;
    });
    assert.match(log, /formulalex: starting .*server\/bin\/formulalex-lsp \(extension\)/);
    await setUserSettings(vs, before);
    await vs.openFile('signals.fml');
    await coloursFollowTheLibrary(vs, 'utf-8', 'with the settings as they were');
  });

  await step(t, vs, 'a killed server is started again', async () => {
    const [pid] = await waitFor('the server', () => {
      const found = servers(vs.dirs.extensions);
      return found.length === 1 && found;
    });
    process.kill(pid, 'SIGKILL');
    await waitFor('another server', () => servers(vs.dirs.extensions).some((p) => p !== pid));
    await vs.openFile('signals.fml');
    await vs.press('Control+End');
    await vs.type('{又一个注释');
    await vs.waitForText('{又一个注释');
    await coloursFollowTheLibrary(vs, 'utf-8', 'after the restart');
    await vs.runCommand('File: Revert File');
  });
});

test('a GBK formula: colours and problems read as GBK', async (t) => {
  const folder = join(workDir('gbk'), 'folder');
  mkdirSync(folder, { recursive: true });
  for (const file of ['signals.fml', 'mistakes.fml']) {
    writeFileSync(
      join(folder, file),
      execFileSync('iconv', ['-f', 'utf-8', '-t', 'gbk', join(documents, file)]),
    );
  }
  const settings = {
    ...SETTINGS,
    '[formula]': { 'files.encoding': 'gbk' },
    'formulalex.encoding': 'gbk',
  };
  const vs = await startVSCode(t, { folder, vsix: [linuxPackage], settings });
  await coloursAndProblems(t, vs, folder, 'gbk', 'the GBK file');
});

test('a server that cannot be started is reported, naming the places tried', async (t) => {
  const folder = folderWith('server-path', ['signals.fml']);
  const wrong = join(folder, 'no-such-dir', 'formulalex-lsp');
  const settings = { ...SETTINGS, 'formulalex.server.path': wrong };
  await step(
    t,
    null,
    'a wrong setting, with the server of the package started instead',
    async () => {
      const vs = await startVSCode(t, {
        folder,
        vsix: [linuxPackage],
        settings,
        name: 'wrong-setting',
      });
      await vs.openFile('signals.fml');
      const shown = await waitFor('the warning', async () =>
        (await notifications(vs)).find((n) => n.includes(wrong)),
      );
      assert.match(
        shown,
        /formulalex\.server\.path names .*cannot be started; started .*server\/bin\/formulalex-lsp instead/,
      );
      await coloursFollowTheLibrary(vs, 'utf-8', 'with the server of the package');
      await vs.close();
    },
  );
  await step(t, null, 'no server anywhere', { skip: lacking(universalPackage) }, async () => {
    // The universal package has no server for Linux, and PATH has none.
    const vs = await startVSCode(t, {
      folder,
      vsix: [universalPackage],
      settings,
      name: 'no-server',
      env: { PATH: '/usr/bin:/bin' },
    });
    await vs.openFile('signals.fml');
    const shown = await waitFor('the error', async () =>
      (await notifications(vs)).find((n) => n.includes('cannot start the language server')),
    );
    for (const place of [
      `${wrong} (setting)`,
      'server/bin/formulalex-lsp (extension)',
      '/usr/bin/formulalex-lsp (PATH)',
    ]) {
      assert.ok(shown.includes(place), `${place} in: ${shown}`);
    }
    await vs.close();
  });
});

test(
  'VS Code for the Web: the browser entry colours and checks with the WebAssembly library',
  { skip: lacking(webPackage) },
  async (t) => {
    const folder = folderWith('web', ['signals.fml', 'mistakes.fml']);
    const vs = await startVSCode(t, { folder, vsix: [webPackage], settings: SETTINGS });
    await coloursAndProblems(t, vs, folder, 'utf-8', 'the browser entry', async () => {
      await vs.press('Control+End');
      await vs.type('{开');
      await vs.waitForText('{开');
      await coloursFollowTheLibrary(vs, 'utf-8', 'the browser entry after typing');
    });
  },
);

// The picture in docs/vscode.md: a theme of VS Code's own, the problems of
// a file with mistakes, the outline.  Written to FORMULALEX_VSIX_DIR.
test('a picture of the extension at work', async (t) => {
  const folder = folderWith('picture', ['signals.fml', 'mistakes.fml']);
  const settings = {
    'workbench.colorTheme': 'Default Dark Modern',
    'editor.minimap.enabled': false,
  };
  const vs = await startVSCode(t, {
    folder,
    vsix: [linuxPackage],
    settings,
    width: 1100,
    height: 640,
  });
  await vs.openFile('mistakes.fml');
  await vs.problems(3);
  await vs.openFile('signals.fml');
  await vs.runCommand('Explorer: Focus on Outline View');
  // Drawn in more than one colour: the server's tokens have arrived.
  await vs.waitForLines(
    (lines) => new Set(lines.flatMap((l) => l.spans.map((s) => s.color))).size > 3,
  );
  await vs.cursorTo(6, 15);
  await vs.screenshot(join(packages, 'vscode-formula.png'));
});
