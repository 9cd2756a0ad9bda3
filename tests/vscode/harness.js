// SPDX-License-Identifier: MIT
// VS Code as its users see it, for the editor tests: code-server (installed
// by install.sh into BUILD_DIR/vscode, beside a copy of this file in
// BUILD_DIR/vscode/tests) on a port of its own with fresh user data and
// extensions, shown in Debian's Chromium driven by puppeteer-core; helpers
// open files, type, run commands and read what the workbench shows.
//
//   const vs = await startVSCode(t, { folder, vsix: [file], settings: {...} });
//   await vs.openFile('a.fml');
//   const lines = await vs.editorLines();
//
// Everything it starts (code-server, its extension host and the language
// servers that runs, Chromium) ends with vs.close(), which the test `t`
// calls after itself.
import assert from 'node:assert/strict';
import { spawn, execFile } from 'node:child_process';
import {
  closeSync,
  mkdirSync,
  mkdtempSync,
  openSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { basename, dirname, join, relative, isAbsolute } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import puppeteer from 'puppeteer-core';

// The install's folder: FORMULALEX_VSCODE, or the one this copy lies in.
export const vscodeDir =
  process.env.FORMULALEX_VSCODE || dirname(dirname(fileURLToPath(import.meta.url)));
export const launcher = join(vscodeDir, 'code-server');
const chromium = process.env.FORMULALEX_CHROMIUM || '/usr/bin/chromium';

// Waits are generous: a loaded machine may be slow; nothing is timed.
const WAIT = 60000;

// What every session starts with: no trust prompt, no telemetry, no welcome
// page, walkthrough, tips, release notes, updates or recommendations, and
// no git scanning of the build tree around the folder.
const SETTINGS = {
  'security.workspace.trust.enabled': false,
  'telemetry.telemetryLevel': 'off',
  'workbench.startupEditor': 'none',
  'workbench.welcomePage.walkthroughs.openOnInstall': false,
  'workbench.tips.enabled': false,
  'workbench.enableExperiments': false,
  'update.mode': 'none',
  'update.showReleaseNotes': false,
  'extensions.autoCheckUpdates': false,
  'extensions.autoUpdate': false,
  'extensions.ignoreRecommendations': true,
  'git.enabled': false,
  'git.openRepositoryInParentFolders': 'never',
  'chat.commandCenter.enabled': false,
};

// A fresh folder under the install's runs/, for a session's state or a
// test's files.
export function workDir(name) {
  const runs = join(vscodeDir, 'runs');
  mkdirSync(runs, { recursive: true });
  return mkdtempSync(join(runs, `${name.replace(/[^\w.-]+/g, '_').slice(0, 60)}-`));
}

// Installs the extension files `vsix` into `extensions`.
async function installExtensions(vsix, env, dirs) {
  for (const file of vsix) {
    await promisify(execFile)(
      launcher,
      [
        '--user-data-dir',
        dirs.userData,
        '--extensions-dir',
        dirs.extensions,
        '--install-extension',
        file,
        '--force',
      ],
      { env, timeout: WAIT },
    );
  }
}

// Starts code-server on a port the system picks and resolves to that port
// once it listens.
function startServer(args, env, logFile) {
  const log = openSync(logFile, 'w');
  const server = spawn(launcher, args, { env, detached: true, stdio: ['ignore', 'pipe', log] });
  closeSync(log);
  const port = new Promise((resolve, reject) => {
    let seen = '';
    server.stdout.on('data', (chunk) => {
      seen += chunk;
      writeFileSync(logFile, chunk, { flag: 'a' });
      const m = /HTTP server listening on http:\/\/127\.0\.0\.1:(\d+)/.exec(seen);
      if (m) resolve(Number(m[1]));
    });
    server.on('exit', (code) =>
      reject(new Error(`code-server exited (${code}): ${logFile}\n${seen}`)),
    );
  });
  return { server, port };
}

// Ends the process group of `pid` (code-server and all it started): TERM,
// then KILL for what is left after a while.
async function endGroup(pid) {
  const alive = () => {
    try {
      process.kill(-pid, 0);
      return true;
    } catch {
      return false;
    }
  };
  if (!alive()) return;
  process.kill(-pid, 'SIGTERM');
  for (let i = 0; i < 100 && alive(); ++i) await new Promise((r) => setTimeout(r, 100));
  if (alive()) process.kill(-pid, 'SIGKILL');
}

// Starts a session on `folder` for the test `t`.  Options: `vsix`, extension
// files to install first; `settings`, added to the user settings; `width`
// and `height` of the window; `name` of the run's folder; `env`, variables
// that code-server (and so the extension host) gets besides this process's.
export async function startVSCode(
  t,
  { folder, vsix = [], settings = {}, width = 1280, height = 900, name, env: extra = {} } = {},
) {
  assert.ok(folder && isAbsolute(folder), 'the folder to open is an absolute path');
  const work = workDir(name || t?.name || 'session');
  const dirs = {
    work,
    userData: join(work, 'user-data'),
    extensions: join(work, 'extensions'),
    chromium: join(work, 'chromium'),
    log: join(work, 'code-server.log'),
  };
  mkdirSync(join(dirs.userData, 'User'), { recursive: true });
  mkdirSync(dirs.extensions, { recursive: true });
  writeFileSync(
    join(dirs.userData, 'User', 'settings.json'),
    JSON.stringify({ ...SETTINGS, ...settings }, null, 2),
  );
  // code-server's own data and whatever its extensions keep under XDG's
  // folders stay in the run's folder.
  const env = { ...process.env, ...extra };
  for (const kind of ['DATA', 'CONFIG', 'CACHE', 'STATE'])
    env[`XDG_${kind}_HOME`] = join(work, kind.toLowerCase());
  await installExtensions(vsix, env, dirs);

  const session = new Session(folder, dirs);
  t?.after(() => session.close());
  const args = [
    '--auth',
    'none',
    '--bind-addr',
    '127.0.0.1:0',
    '--disable-telemetry',
    '--disable-update-check',
    '--disable-workspace-trust',
    '--disable-getting-started-override',
    '--user-data-dir',
    dirs.userData,
    '--extensions-dir',
    dirs.extensions,
    folder,
  ];
  const { server, port } = startServer(args, env, dirs.log);
  session.server = server;
  session.port = await port;

  const flags = [
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    `--window-size=${width},${height}`,
  ];
  if (process.getuid?.() === 0) flags.push('--no-sandbox');
  session.browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: flags,
    userDataDir: dirs.chromium,
    defaultViewport: { width, height },
  });
  const page = (session.page = await session.browser.newPage());
  page.on('pageerror', (e) => session.errors.push(e.message));
  page.setDefaultTimeout(WAIT);
  await page.goto(`http://127.0.0.1:${session.port}/?folder=${encodeURIComponent(folder)}`);
  await page.waitForSelector('.monaco-workbench .part.statusbar');
  return session;
}

// The active editor group's editor.
const EDITOR = '.part.editor .editor-group-container.active .monaco-editor';

class Session {
  constructor(folder, dirs) {
    this.folder = folder;
    this.dirs = dirs;
    this.errors = [];
  }

  // code-server's output so far, for a failing test's message.
  log() {
    return readFileSync(this.dirs.log, 'utf8');
  }

  // Presses keys: a chord such as 'Control+Shift+M', or several chords
  // separated by spaces ('Control+K Control+I').
  async press(chords) {
    const { keyboard } = this.page;
    for (const chord of chords.split(' ')) {
      const keys = chord.split('+');
      for (const key of keys.slice(0, -1)) await keyboard.down(key);
      await keyboard.press(keys.at(-1));
      for (const key of keys.slice(0, -1).reverse()) await keyboard.up(key);
    }
  }

  // Types text where the focus is.
  async type(text) {
    await this.page.keyboard.type(text);
  }

  // Opens the quick input with `chord` and types `text`, then picks the
  // row whose label is `label` (the first row when `label` is undefined).
  async #pick(chord, text, label, timeout = WAIT) {
    if (chord) await this.press(chord);
    const input = await this.page.waitForSelector(
      '.quick-input-widget:not([style*="display: none"]) input',
      {
        timeout,
      },
    );
    await input.type(text);
    // The row is picked with the keyboard, as the list has it focused: a
    // click could land where a row was a moment ago, as the list draws its
    // rows anew while it filters.
    await this.page.waitForFunction(
      (want) => {
        const rows = [
          ...document.querySelectorAll('.quick-input-widget .quick-input-list .monaco-list-row'),
        ];
        const name = (r) =>
          r
            .querySelector('.label-name')
            ?.textContent.replace(/\u00a0/g, ' ')
            .trim();
        return want === undefined ? rows.length > 0 : rows.some((r) => name(r) === want);
      },
      { timeout },
      label,
    );
    for (let moves = 0; label !== undefined; ++moves) {
      const focused = await this.page.$eval('.quick-input-widget .quick-input-list', (list) =>
        list
          .querySelector('.monaco-list-row.focused .label-name')
          ?.textContent.replace(/\u00a0/g, ' ')
          .trim(),
      );
      if (focused === label) break;
      assert.ok(moves < 50, `no row "${label}" in the list`);
      await this.press('ArrowDown');
    }
    await this.press('Enter');
  }

  // Runs the command titled `title` (as the palette lists it, with its
  // category: 'View: Toggle Word Wrap') from the command palette.
  // With `choice`, the command asks to pick from a list: the row of that
  // label is picked.
  async runCommand(title, choice) {
    await this.#pick('F1', title, title);
    if (choice !== undefined) {
      await this.page.waitForFunction(
        (want) =>
          [
            ...document.querySelectorAll(
              '.quick-input-widget .quick-input-list .monaco-list-row .label-name',
            ),
          ].some((e) => e.textContent.trim() === want),
        {},
        choice,
      );
      await this.#pick('', '', choice);
    }
    await this.page.waitForSelector('.quick-input-widget', { hidden: true });
  }

  // Opens `file` (a path in the folder, or absolute) with Quick Open and
  // waits until its editor is the active one.
  async openFile(file) {
    const path = isAbsolute(file) ? relative(this.folder, file) : file;
    const name = basename(path);
    // Quick Open now and then loses what is typed into it while it opens
    // (seen after the Problems panel had the focus): it is asked again.
    for (let tries = 0; ; ++tries) {
      try {
        await this.#pick('Control+P', path, name, WAIT / 4);
        await this.page.waitForFunction(
          (want, editor) =>
            document.querySelector(
              '.part.editor .editor-group-container.active .tab.active .label-name',
            )?.textContent === want && document.querySelector(`${editor} .view-lines`),
          { timeout: WAIT / 4 },
          name,
          EDITOR,
        );
        return;
      } catch (e) {
        if (tries === 3) throw e;
        await this.press('Escape');
      }
    }
  }

  // The active editor's visible lines, top to bottom: each line's number,
  // text and token spans with the colour and font the browser computes.
  async editorLines() {
    return this.page.$eval(EDITOR, (editor) => {
      const numbers = new Map();
      for (const n of editor.querySelectorAll('.margin-view-overlays .line-numbers')) {
        numbers.set(n.parentElement.style.top, Number(n.textContent));
      }
      const text = (e) => e.textContent.replace(/\u00a0/g, ' ');
      return [...editor.querySelectorAll('.view-lines .view-line')]
        .map((line) => ({
          top: parseFloat(line.style.top),
          line: numbers.get(line.style.top),
          text: text(line),
          spans: [...line.querySelectorAll(':scope > span > span')].map((span) => {
            const style = getComputedStyle(span);
            return {
              text: text(span),
              color: style.color,
              fontWeight: style.fontWeight,
              fontStyle: style.fontStyle,
              className: span.className,
            };
          }),
        }))
        .sort((a, b) => a.top - b.top)
        .map(({ top, ...rest }) => rest);
    });
  }

  // Waits until the active editor shows `text` on one of its lines.
  async waitForText(text) {
    await this.page.waitForFunction(
      (editor, want) =>
        [...document.querySelectorAll(`${editor} .view-lines .view-line`)].some((l) =>
          l.textContent.replace(/\u00a0/g, ' ').includes(want),
        ),
      {},
      EDITOR,
      text,
    );
  }

  // Waits until `predicate` holds of editorLines() (a language's tokens
  // may colour the lines some time after their text shows) and returns
  // those lines.
  async waitForLines(predicate) {
    for (const end = Date.now() + WAIT; ; ) {
      const lines = await this.editorLines();
      if (predicate(lines)) return lines;
      assert.ok(
        Date.now() < end,
        `the editor never showed the lines wanted: ${JSON.stringify(lines)}`,
      );
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  // Puts the cursor of the active editor at `line`, `column` (from 1).
  async cursorTo(line, column = 1) {
    await this.#pick('Control+G', `${line}:${column}`);
    await this.page.waitForFunction(
      (want) =>
        [...document.querySelectorAll('.statusbar-item')].some(
          (s) => s.textContent.trim() === want,
        ),
      {},
      `Ln ${line}, Col ${column}`,
    );
  }

  // The hover's text at `line`, `column` of the active editor, once it
  // has some.
  async hover(line, column) {
    await this.cursorTo(line, column);
    await this.runCommand('Show or Focus Hover');
    const hover = await this.page.waitForFunction(() => {
      const h = document.querySelector(
        '.monaco-editor .monaco-hover:not(.hidden) .monaco-hover-content',
      );
      const text = h?.innerText.trim();
      return text && !/^Loading/.test(text) ? text : false;
    });
    const text = await hover.jsonValue();
    await this.press('Escape');
    return text;
  }

  // The Problems panel's entries (the panel opens where it is closed):
  // each one's file (the name its group shows), message, line and column,
  // and its severity from its icon.  With `count`, waits until there are
  // that many.
  async problems(count) {
    if (!(await this.page.$('.markers-panel'))) await this.press('Control+Shift+M');
    await this.page.waitForSelector('.markers-panel');
    const entries = await this.page.waitForFunction(
      (want) => {
        let file;
        const rows = [...document.querySelectorAll('.markers-panel .monaco-list-row')]
          .map((row) => {
            if (row.getAttribute('aria-level') === '1') {
              file = row.querySelector('.label-name')?.textContent;
              return null;
            }
            const message = row.querySelector(
              '.marker-message-details .marker-message, .marker-message',
            );
            const at = /(\d+)\D+(\d+)/.exec(row.querySelector('.marker-line')?.textContent ?? '');
            if (!message || !at) return null;
            const icon = row.querySelector('.marker-icon')?.className ?? '';
            return {
              file,
              message: message.textContent,
              line: Number(at[1]),
              column: Number(at[2]),
              severity: /error/.test(icon) ? 'error' : /warning/.test(icon) ? 'warning' : 'info',
            };
          })
          .filter(Boolean);
        return (want === undefined || rows.length === want) && rows;
      },
      {},
      count,
    );
    return entries.jsonValue();
  }

  // A screenshot of the window, to look at a failure.
  async screenshot(file) {
    await this.page.screenshot({ path: file });
  }

  // Ends Chromium, then code-server with its extension host and the
  // language servers that started; safe to call twice.
  async close() {
    const browser = this.browser;
    this.browser = undefined;
    if (browser) {
      await browser.close().catch(() => {});
      // The profile is most of a run's folder and says nothing of the test.
      rmSync(this.dirs.chromium, { recursive: true, force: true });
    }
    if (this.server) await endGroup(this.server.pid);
    this.server = undefined;
  }
}
