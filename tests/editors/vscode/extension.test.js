// SPDX-License-Identifier: MIT
// The parts of the VS Code extension that need no editor: where it looks
// for the server, and the language configuration's word pattern, held to
// the library's names (those made of whole characters: the library's rules
// for a name's last bytes can end one inside a character, which no word
// pattern of an editor that works in characters can follow).  Run by node --test with FORMULALEX_TOOL (the
// formulalex tool) and FORMULALEX_WORK (a folder of the build tree).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import {
  findServer,
  notFoundMessage,
  serverCandidates,
} from '../../../editors/vscode/src/server_path.js';

const extension = path.join(
  path.dirname(fileURLToPath(import.meta.url)),
  '..',
  '..',
  '..',
  'editors',
  'vscode',
);
const work = process.env.FORMULALEX_WORK;
const tool = process.env.FORMULALEX_TOOL;

test('the server is looked for in the setting, the extension, then each folder of PATH', () => {
  const cases = [
    {
      given: {
        setting: ' /opt/f/formulalex-lsp ',
        extensionPath: '/ext',
        platform: 'linux',
        pathVariable: '/a::/b',
      },
      want: [
        ['/opt/f/formulalex-lsp', 'setting'],
        ['/ext/server/bin/formulalex-lsp', 'extension'],
        ['/a/formulalex-lsp', 'PATH'],
        ['/b/formulalex-lsp', 'PATH'],
      ],
    },
    {
      given: {
        setting: '',
        extensionPath: 'C:\\ext',
        platform: 'win32',
        pathVariable: 'C:\\bin;D:\\tools',
      },
      want: [
        ['C:\\ext\\server\\bin\\formulalex-lsp.exe', 'extension'],
        ['C:\\bin\\formulalex-lsp.exe', 'PATH'],
        ['D:\\tools\\formulalex-lsp.exe', 'PATH'],
      ],
    },
    {
      given: {
        setting: undefined,
        extensionPath: undefined,
        platform: 'linux',
        pathVariable: undefined,
      },
      want: [],
    },
  ];
  for (const { given, want } of cases) {
    assert.deepEqual(
      serverCandidates(given).map((c) => [c.path, c.from]),
      want,
      JSON.stringify(given),
    );
  }
});

test('the first program that can be started is taken; the message names every place tried', () => {
  const dir = fs.mkdtempSync(path.join(work, 'server-path-'));
  const plain = path.join(dir, 'plain');
  const program = path.join(dir, 'program');
  fs.writeFileSync(plain, '');
  fs.writeFileSync(program, '#!/bin/sh\n');
  fs.chmodSync(program, 0o755);
  const missing = path.join(dir, 'missing');
  const candidates = [
    { path: missing, from: 'setting' },
    { path: plain, from: 'extension' },
    { path: dir, from: 'PATH' },
    { path: program, from: 'PATH' },
  ];
  const { found, tried } = findServer(candidates);
  assert.equal(found.path, program);
  assert.deepEqual(
    tried.map((c) => c.path),
    [missing, plain, dir],
  );
  const none = findServer(candidates.slice(0, 3));
  assert.equal(none.found, undefined);
  const message = notFoundMessage(none.tried);
  for (const c of candidates.slice(0, 3))
    assert.ok(message.includes(`${c.path} (${c.from})`), message);
  assert.match(message, /formulalex\.server\.path/);
});

test("the word pattern takes exactly the library's names", () => {
  const { wordPattern } = JSON.parse(
    fs.readFileSync(path.join(extension, 'language-configuration.json'), 'utf8'),
  );
  const word = new RegExp(wordPattern, 'uy');
  const text = [
    'MA5:=MA(CLOSE,5);均线:MA(C,10),COLORRED,LINETHICK2;',
    "信号:CROSS(MA5,均线)&&VOL>0.5;DRAWTEXT(信号,L,'买');",
    'x_1 :=中文_名2+字*3;{注释 MA}//行 注释',
    'A1B2:=IF(O>C,1,-1);',
    '',
  ].join('\n');
  const file = path.join(work, 'word-pattern.fml');
  fs.writeFileSync(file, text);
  const lines = execFileSync(tool, ['--format', 'json', '--no-default-keywords', file], {
    encoding: 'utf8',
  });
  let at = 0; // the token's index in the JavaScript string
  let names = 0;
  for (const line of lines.split('\n').filter(Boolean)) {
    const token = JSON.parse(line);
    if (token.name === 'TOKEN_NAME') {
      word.lastIndex = at;
      assert.equal(word.exec(text)?.[0], token.text, `the word at ${at}`);
      names += 1;
    }
    at += token.text.length;
  }
  assert.equal(at, text.length, 'the tokens cover the text');
  assert.ok(names >= 15, `names checked: ${names}`);
});
