// SPDX-License-Identifier: MIT
// The harness against the workbench itself, with no extension of ours: a
// folder with a plain text file opens, the file's lines show in the editor,
// typing reaches the document, and when the session ends nothing that it
// started is left running.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import test from 'node:test';
import { startVSCode, workDir } from './harness.js';

// The processes of the group `pid` leads, as `ps` lists them.
function group(pid) {
  const out = execFileSync('ps', ['-e', '-o', 'pgid=,pid=,args='], { encoding: 'utf8' });
  return out.split('\n').filter((l) => l.trim().split(/\s+/)[0] === String(pid));
}

test('a plain text file of the folder shows in the editor, line by line', async (t) => {
  const folder = join(workDir('workbench'), 'folder');
  mkdirSync(join(folder, 'notes'), { recursive: true });
  const lines = ['first line of the notes', '  indented: 42 + x', 'last line'];
  writeFileSync(join(folder, 'notes', 'plain.txt'), lines.join('\n') + '\n');
  writeFileSync(join(folder, 'other.txt'), 'another file\n');
  const vs = await startVSCode(t, { folder });

  await vs.openFile('notes/plain.txt');
  await vs.waitForText(lines[0]);
  const shown = await vs.editorLines();
  assert.deepEqual(
    shown.slice(0, 4).map((l) => [l.line, l.text]),
    [
      [1, lines[0]],
      [2, lines[1]],
      [3, lines[2]],
      [4, ''],
    ],
    vs.log(),
  );
  // Each line is tiled by its token spans, each with a colour.
  for (const l of shown.slice(0, 3)) {
    assert.equal(l.spans.map((s) => s.text).join(''), l.text);
    for (const s of l.spans) assert.match(s.color, /^rgba?\(/);
  }

  // Typing at the end of line 3 changes what the editor shows there.
  await vs.cursorTo(3, lines[2].length + 1);
  await vs.type(' typed');
  await vs.waitForText('last line typed');
  assert.equal((await vs.editorLines())[2].text, 'last line typed');

  // Another file replaces the first in the active editor.
  await vs.openFile('other.txt');
  await vs.waitForText('another file');
  assert.equal((await vs.editorLines())[0].text, 'another file');
  assert.deepEqual(await vs.problems(0), []);
  assert.deepEqual(vs.errors, []);

  const pid = vs.server.pid;
  assert.ok(group(pid).length >= 2, 'code-server runs with its children');
  await vs.close();
  assert.deepEqual(group(pid), [], 'nothing of the session is left');
});

// VS Code's own JSON and CSS support (their language servers run in the
// extension host) give the Problems panel, the hover and the editor's
// commands something to show.
test('problems, hovers and commands of the built-in languages', async (t) => {
  const folder = join(workDir('languages'), 'folder');
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, 'bad.json'), '{\n  "a": ,\n  "b" 1\n}\n');
  writeFileSync(join(folder, 'style.css'), 'a {\n  color: red;\n}\nb {}\n');
  const vs = await startVSCode(t, { folder });

  await vs.openFile('bad.json');
  assert.deepEqual(await vs.problems(2), [
    { file: 'bad.json', message: 'Value expected', line: 2, column: 8, severity: 'error' },
    { file: 'bad.json', message: 'Colon expected', line: 3, column: 7, severity: 'error' },
  ]);

  await vs.openFile('style.css');
  // The grammar colours the property name apart from the selector.
  const lines = await vs.waitForLines((l) => l[1]?.spans.some((s) => s.text === 'color'));
  const look = (line, text) => lines[line].spans.find((s) => s.text === text).color;
  assert.notEqual(look(1, 'color'), look(0, 'a'));
  assert.match(await vs.hover(2, 4), /color of an element's text/);

  await vs.cursorTo(2, 1);
  await vs.runCommand('Delete Line');
  await vs.waitForLines((l) => l[1]?.text === '}');
  assert.deepEqual(
    (await vs.editorLines()).slice(0, 3).map((l) => l.text),
    ['a {', '}', 'b {}'],
  );
});
