// SPDX-License-Identifier: MIT
// A protocol-level client of formulalex-lsp (vscode-jsonrpc and
// vscode-languageserver-protocol), run by node --test.  The server's path
// comes in FORMULALEX_LSP.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { spawn } = require('node:child_process');
const rpc = require('vscode-jsonrpc/node');
const lsp = require('vscode-languageserver-protocol');

const SERVER = process.env.FORMULALEX_LSP;
const children = [];
// A failed test leaves its server running: none outlives the tests.
test.after(() => {
  for (const child of children) child.kill();
});

function start() {
  const child = spawn(SERVER, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  children.push(child);
  const connection = rpc.createMessageConnection(
    new rpc.StreamMessageReader(child.stdout),
    new rpc.StreamMessageWriter(child.stdin),
  );
  const diagnostics = new Map();
  const waiters = [];
  connection.onNotification('textDocument/publishDiagnostics', (p) => {
    diagnostics.set(p.uri, p);
    for (const w of waiters.splice(0)) w();
  });
  connection.listen();
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  return {
    child,
    connection,
    exited,
    // The diagnostics of `uri` once they were published for `version`.
    async published(uri, version) {
      while (!(diagnostics.has(uri) && diagnostics.get(uri).version === version))
        await new Promise((resolve) => waiters.push(resolve));
      return diagnostics.get(uri).diagnostics;
    },
  };
}

// `textDocument`: the client's capabilities for documents.
async function initialized(
  options = {},
  encodings = ['utf-8', 'utf-16'],
  textDocument = undefined,
) {
  const s = start();
  const capabilities = encodings ? { general: { positionEncodings: encodings } } : {};
  if (textDocument) capabilities.textDocument = textDocument;
  const result = await s.connection.sendRequest('initialize', {
    processId: null,
    rootUri: null,
    initializationOptions: options,
    capabilities,
  });
  s.connection.sendNotification('initialized', {});
  s.result = result;
  return s;
}

async function stop(s) {
  await s.connection.sendRequest('shutdown');
  s.connection.sendNotification('exit');
  assert.strictEqual(await s.exited, 0);
  s.connection.dispose();
}

function open(s, uri, text, version = 1) {
  s.connection.sendNotification('textDocument/didOpen', {
    textDocument: { uri, languageId: 'formula', version, text },
  });
  return s.published(uri, version);
}

// Applies semantic token edits to an earlier result's data.
function applyEdits(data, edits) {
  const out = data.slice();
  for (const e of [...edits].sort((a, b) => b.start - a.start))
    out.splice(e.start, e.deleteCount, ...(e.data || []));
  return out;
}

test('lifecycle and errors', async (t) => {
  await t.test('requests before initialize are refused', async () => {
    const s = start();
    await assert.rejects(s.connection.sendRequest('textDocument/hover', {}), { code: -32002 });
    s.connection.sendNotification('exit');
    assert.strictEqual(await s.exited, 1, 'exit without shutdown');
    s.connection.dispose();
  });
  await t.test('unknown methods, unknown documents, shutdown then exit', async () => {
    const s = await initialized();
    await assert.rejects(s.connection.sendRequest('formulalex/none', {}), { code: -32601 });
    s.connection.sendNotification('formulalex/none', {}); // ignored
    await assert.rejects(
      s.connection.sendRequest('textDocument/semanticTokens/full', {
        textDocument: { uri: 'file:///nowhere.fml' },
      }),
      { code: -32602 },
    );
    await assert.rejects(s.connection.sendRequest('textDocument/hover', { textDocument: {} }), {
      code: -32602,
    });
    await stop(s);
  });
});

test('malformed input is answered with the protocol error codes', async () => {
  const child = spawn(SERVER, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const reader = new rpc.StreamMessageReader(child.stdout);
  const got = [];
  const want = 6;
  const done = new Promise((resolve) =>
    reader.listen((m) => {
      got.push(m);
      if (got.length === want) resolve();
    }),
  );
  const frame = (body) => `Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`;
  // After a bad header the reader skips to the next Content-Length, the
  // body sent with that header included.
  child.stdin.write('Content-Length: twelve\r\n\r\n');
  child.stdin.write(frame('{"jsonrpc":"2.0","id":1,'));
  child.stdin.write('Content-Type: text\r\n\r\n');
  child.stdin.write(frame('[1,2]'));
  child.stdin.write(frame('{"jsonrpc":"2.0","id":2}'));
  child.stdin.write(
    frame('{"jsonrpc":"2.0","id":3,"method":"initialize","params":{"capabilities":{}}}'),
  );
  await done;
  assert.deepStrictEqual(
    got.map((m) => (m.error ? m.error.code : 'result')),
    [-32700, -32700, -32700, -32600, -32600, 'result'],
  );
  assert.strictEqual(got[5].result.capabilities.positionEncoding, 'utf-16');
  child.stdin.end();
  const code = await new Promise((resolve) => child.on('exit', resolve));
  assert.strictEqual(code, 1, 'the end of input without shutdown');
});

const UTF8_TEXT = '短期:=5DAYS;\n😀:=@;\n';
test('positions in the negotiated encoding', async (t) => {
  const cases = [
    { encodings: ['utf-8'], name: 'utf-8', first: 8, second: 6 },
    { encodings: ['utf-16'], name: 'utf-16', first: 4, second: 4 },
    { encodings: null, name: 'utf-16', first: 4, second: 4 }, // a client that offers none
  ];
  for (const c of cases) {
    await t.test(`${JSON.stringify(c.encodings)} gives ${c.name}`, async () => {
      const s = await initialized({}, c.encodings);
      assert.strictEqual(s.result.capabilities.positionEncoding, c.name);
      const pushed = await open(s, 'file:///p.fml', UTF8_TEXT);
      assert.deepStrictEqual(
        pushed.map((d) => [d.message, d.range.start.line, d.range.start.character]),
        [
          ['invalid token "5DAYS"', 0, c.first],
          ['invalid token "@"', 1, c.second],
        ],
      );
      const pulled = await s.connection.sendRequest('textDocument/diagnostic', {
        textDocument: { uri: 'file:///p.fml' },
      });
      assert.strictEqual(pulled.kind, 'full');
      assert.deepStrictEqual(pulled.items, pushed);
      await stop(s);
    });
  }
});

test('the gbk setting scans the bytes a GBK file holds', async () => {
  // 短期 holds in GBK; the emoji does not, and is scanned as an invalid byte.
  const text = '短期:=1;😀';
  const s = await initialized({ formulalex: { encoding: 'gbk' } }, ['utf-8']);
  const gbk = await open(s, 'file:///g.fml', text);
  assert.deepStrictEqual(
    gbk.map((d) => [d.message, d.range.start.character, d.range.end.character]),
    [['invalid token "\\xFF"', 10, 14]],
  );
  s.connection.sendNotification('workspace/didChangeConfiguration', {
    settings: { formulalex: { encoding: 'utf-8' } },
  });
  s.connection.sendNotification('textDocument/didChange', {
    textDocument: { uri: 'file:///g.fml', version: 2 },
    contentChanges: [],
  });
  const utf8 = await s.published('file:///g.fml', 2);
  assert.ok(!utf8.some((d) => d.message.includes('\\xFF')), JSON.stringify(utf8));
  await stop(s);
});

const DELTAS = { semanticTokens: { requests: { full: { delta: true } } } };

test('semantic token deltas lead to the full result', async () => {
  const s = await initialized({ keywords1: 'MA CLOSE', keywords2: 'DRAWTEXT' }, ['utf-16'], DELTAS);
  const uri = 'file:///d.fml';
  await open(s, uri, '{ open\ncomment }\nMA5:=MA(CLOSE,5);\nX:MA5,COLORRED;\n');
  const first = await s.connection.sendRequest('textDocument/semanticTokens/full', {
    textDocument: { uri },
  });
  const edits = [
    { range: { start: { line: 2, character: 3 }, end: { line: 2, character: 3 } }, text: '0' },
    { range: { start: { line: 0, character: 0 }, end: { line: 0, character: 1 } }, text: '' },
    {
      range: { start: { line: 3, character: 0 }, end: { line: 3, character: 0 } },
      text: "'短😀\n",
    },
  ];
  let previous = first;
  let version = 1;
  for (const change of edits) {
    version += 1;
    s.connection.sendNotification('textDocument/didChange', {
      textDocument: { uri, version },
      contentChanges: [change],
    });
    await s.published(uri, version);
    const delta = await s.connection.sendRequest('textDocument/semanticTokens/full/delta', {
      textDocument: { uri },
      previousResultId: previous.resultId,
    });
    assert.ok(delta.edits, 'an answer in edits');
    assert.notStrictEqual(delta.resultId, previous.resultId);
    const full = await s.connection.sendRequest('textDocument/semanticTokens/full', {
      textDocument: { uri },
    });
    const data = applyEdits(previous.data, delta.edits);
    assert.deepStrictEqual(data, full.data);
    previous = full;
  }
  const stale = await s.connection.sendRequest('textDocument/semanticTokens/full/delta', {
    textDocument: { uri },
    previousResultId: 'no such result',
  });
  assert.ok(Array.isArray(stale.data), 'a stale id gets the full result');
  await stop(s);
});

test('a client that asks for no deltas gets the tokens in full, even for a delta', async () => {
  const clients = [
    ['no capabilities of documents', undefined],
    ['full: true', { semanticTokens: { requests: { full: true } } }],
    ['full: {delta: false}', { semanticTokens: { requests: { full: { delta: false } } } }],
  ];
  for (const [name, textDocument] of clients) {
    const s = await initialized({ keywords1: 'MA CLOSE' }, ['utf-16'], textDocument);
    const uri = 'file:///n.fml';
    await open(s, uri, '{ a\ncomment }\nMA5:=MA(CLOSE,5);\n');
    const first = await s.connection.sendRequest('textDocument/semanticTokens/full', {
      textDocument: { uri },
    });
    s.connection.sendNotification('textDocument/didChange', {
      textDocument: { uri, version: 2 },
      contentChanges: [
        {
          range: { start: { line: 2, character: 0 }, end: { line: 2, character: 0 } },
          text: 'X:1;\n',
        },
      ],
    });
    await s.published(uri, 2);
    const delta = await s.connection.sendRequest('textDocument/semanticTokens/full/delta', {
      textDocument: { uri },
      previousResultId: first.resultId,
    });
    assert.ok(Array.isArray(delta.data) && !delta.edits, `${name}: the full result`);
    const full = await s.connection.sendRequest('textDocument/semanticTokens/full', {
      textDocument: { uri },
    });
    assert.deepStrictEqual(delta.data, full.data, name);
    assert.notDeepStrictEqual(full.data, first.data, `${name}: the edit changed the tokens`);
    await stop(s);
  }
});

test('hover tells keywords, defined names and colours', async () => {
  const s = await initialized({ keywords1: 'ma close', keywords2: 'stickline' }, ['utf-16']);
  const uri = 'file:///h.fml';
  await open(s, uri, 'MA5:=MA(CLOSE,5);\nOUT:MA5,COLORRED,COLOR0000FF;\nSTICKLINE(1,2,3,4,0);\n');
  const cases = [
    [0, 6, /keyword list 1/],
    [1, 5, /`MA5`: variable \(`:=`\) defined at line 1/],
    [1, 10, /Colour word/],
    [1, 19, /Colour by value.*0000FF/],
    [2, 2, /keyword list 2/],
  ];
  for (const [line, character, expected] of cases) {
    const hover = await s.connection.sendRequest('textDocument/hover', {
      textDocument: { uri },
      position: { line, character },
    });
    assert.match(hover.contents.value, expected);
  }
  assert.strictEqual(
    await s.connection.sendRequest('textDocument/hover', {
      textDocument: { uri },
      position: { line: 0, character: 16 },
    }),
    null,
    'an operator has no hover',
  );
  await stop(s);
});

test('a cancelled request is answered RequestCancelled', async () => {
  const s = await initialized();
  const uri = 'file:///big.fml';
  await open(s, uri, 'MA5:=MA(CLOSE,5); {comment}\n'.repeat(150000));
  const source = new rpc.CancellationTokenSource();
  const pending = s.connection.sendRequest(
    'textDocument/semanticTokens/full',
    { textDocument: { uri } },
    source.token,
  );
  source.cancel();
  await assert.rejects(pending, (e) => e.code === lsp.LSPErrorCodes.RequestCancelled);
  const symbols = await s.connection.sendRequest('textDocument/documentSymbol', {
    textDocument: { uri },
  });
  assert.strictEqual(symbols.length, 150000, 'the server goes on');
  await stop(s);
});

// A server driven with raw bytes, as a careless or hostile client writes
// them; `until(n)` waits for the first n messages it sends.
function raw() {
  const child = spawn(SERVER, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  children.push(child);
  const reader = new rpc.StreamMessageReader(child.stdout);
  const got = [];
  const waiters = [];
  reader.listen((m) => {
    got.push(m);
    for (const w of waiters.splice(0)) w();
  });
  // 'close' comes once its output has been read to the end, 'exit' maybe before.
  const exited = new Promise((resolve) => child.on('close', (code) => resolve(code)));
  return {
    got,
    exited,
    write(bytes) {
      child.stdin.write(bytes);
    },
    async until(n) {
      while (got.length < n) await new Promise((resolve) => waiters.push(resolve));
      return got;
    },
    answer(id) {
      return got.find((m) => m.id === id && !m.method);
    },
  };
}
const frame = (body) => `Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`;
const message = (m) => frame(JSON.stringify({ jsonrpc: '2.0', ...m }));
const INITIALIZE = message({ id: 0, method: 'initialize', params: { capabilities: {} } });

test('params null are no params: shutdown and exit with null end the server with status 0', async () => {
  const s = raw();
  s.write(message({ id: 1, method: 'initialize', params: null }));
  s.write(message({ id: 2, method: 'shutdown', params: null }));
  s.write(message({ method: 'exit', params: null }));
  assert.strictEqual(await s.exited, 0);
  assert.ok(s.answer(1).result, JSON.stringify(s.got));
  assert.deepStrictEqual(s.answer(2), { jsonrpc: '2.0', id: 2, result: null });
});

test('params that are not an object never end the server, before initialize or after', async () => {
  const s = raw();
  s.write(message({ method: '$/cancelRequest', params: [] }));
  s.write(message({ method: 'textDocument/didOpen', params: 5 }));
  s.write(INITIALIZE);
  for (const params of [[], 'x', 7, [1, 2], { textDocument: [] }]) {
    s.write(message({ method: '$/cancelRequest', params }));
    s.write(message({ method: 'textDocument/didChange', params }));
    s.write(message({ method: 'workspace/didChangeConfiguration', params }));
  }
  s.write(message({ id: 1, method: 'textDocument/hover', params: [] }));
  s.write(
    message({
      id: 2,
      method: 'textDocument/hover',
      params: { textDocument: { uri: 'file:///x' }, position: [] },
    }),
  );
  s.write(message({ id: 3, method: 'shutdown' }));
  s.write(message({ method: 'exit' }));
  assert.strictEqual(await s.exited, 0);
  assert.deepStrictEqual(s.answer(1).error, {
    code: -32602,
    message: 'params: expected an object, not an array',
  });
  assert.strictEqual(s.answer(2).error.code, -32602);
  assert.ok(!JSON.stringify(s.got).includes('json.exception'), JSON.stringify(s.got));
});

test('nesting past 256 levels is a parse error, and the server goes on', async () => {
  const deep = '['.repeat(90000) + ']'.repeat(90000);
  const s = raw();
  s.write(frame(`{"jsonrpc":"2.0","id":${deep},"method":"initialize","params":{}}`));
  s.write(frame(`{"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":${deep}}}`));
  s.write(
    frame(
      `{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"initializationOptions":${deep}}}`,
    ),
  );
  s.write(INITIALIZE);
  await s.until(4);
  assert.deepStrictEqual(
    s.got.slice(0, 3).map((m) => [m.error.code, m.error.message]),
    Array(3).fill([-32700, 'nested more than 256 deep']),
  );
  assert.strictEqual(s.got[3].result.capabilities.positionEncoding, 'utf-16');
  s.write(message({ id: 3, method: 'shutdown' }) + message({ method: 'exit' }));
  assert.strictEqual(await s.exited, 0);
});

test('after a malformed header the server reads on at the next message', async (t) => {
  const body = JSON.stringify({ jsonrpc: '2.0', id: 1, method: 'textDocument/hover', params: {} });
  const n = Buffer.byteLength(body);
  const bad = {
    'a length not a number': 'Content-Length: twelve\r\n\r\n',
    'a negative length': `Content-Length: -${n}\r\n\r\n`,
    'a hex length': `Content-Length: 0x${n.toString(16)}\r\n\r\n`,
    'a length with a plus sign': `Content-Length: +${n}\r\n\r\n`,
    'no Content-Length': 'Content-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n',
    'a line without a colon': `Content-Length ${n}\r\n\r\n`,
    'a header block of more than 8 KiB': `X-Padding: ${'x'.repeat(9000)}\r\n\r\n`,
    'a length a few bytes short': `Content-Length: ${n - 3}\r\n\r\n`,
    'LF line ends': `Content-Length: ${n}\n\n`,
  };
  for (const [name, header] of Object.entries(bad)) {
    await t.test(name, async () => {
      const s = raw();
      s.write(header + body);
      s.write(INITIALIZE);
      s.write(message({ id: 2, method: 'shutdown' }));
      s.write(message({ method: 'exit' }));
      assert.strictEqual(await s.exited, 0, JSON.stringify(s.got));
      assert.ok(s.answer(0).result, JSON.stringify(s.got));
      assert.deepStrictEqual(s.answer(2), { jsonrpc: '2.0', id: 2, result: null });
    });
  }
});

test('cancels: a cancel sent as a request is answered, and only pending requests are cancelled', async () => {
  const s = await initialized();
  const uri = 'file:///c.fml';
  await open(s, uri, 'A:=1;\n');
  assert.strictEqual(await s.connection.sendRequest('$/cancelRequest', { id: 12345 }), null);
  // A cancel that comes after its answer is not kept for a later request
  // with the same id: the client here reuses ids, as the protocol allows.
  const w = raw();
  w.write(INITIALIZE);
  w.write(
    message({ method: 'textDocument/didOpen', params: { textDocument: { uri, text: 'A:=1;' } } }),
  );
  w.write(
    message({ id: 'r', method: 'textDocument/foldingRange', params: { textDocument: { uri } } }),
  );
  await w.until(3);
  w.write(message({ method: '$/cancelRequest', params: { id: 'r' } }));
  w.write(
    message({ id: 'r', method: 'textDocument/foldingRange', params: { textDocument: { uri } } }),
  );
  const got = await w.until(4);
  assert.ok(Array.isArray(got[3].result), JSON.stringify(got[3]));
  w.write(message({ id: 2, method: 'shutdown' }) + message({ method: 'exit' }));
  assert.strictEqual(await w.exited, 0);
  await stop(s);
});

test('a failed initialize changes nothing for the next one', async () => {
  const s = raw();
  s.write(
    message({
      id: 1,
      method: 'initialize',
      params: {
        capabilities: { general: { positionEncodings: ['utf-8'] } },
        initializationOptions: { encoding: 5 },
      },
    }),
  );
  s.write(message({ id: 2, method: 'initialize', params: { capabilities: {} } }));
  await s.until(2);
  assert.deepStrictEqual(s.answer(1).error, {
    code: -32602,
    message: 'formulalex.encoding: 5 is neither "utf-8" nor "gbk"',
  });
  assert.strictEqual(s.answer(2).result.capabilities.positionEncoding, 'utf-16');
  s.write(message({ id: 3, method: 'shutdown' }) + message({ method: 'exit' }));
  assert.strictEqual(await s.exited, 0);
});

test('positions and versions are whole numbers in range, else InvalidParams', async () => {
  const s = await initialized();
  const uri = 'file:///n.fml';
  await open(s, uri, 'A:=1;\n');
  for (const line of [1e300, -1.5, -1, 2 ** 31, '0']) {
    await assert.rejects(
      s.connection.sendRequest('textDocument/semanticTokens/range', {
        textDocument: { uri },
        range: { start: { line, character: 0 }, end: { line: 1, character: 0 } },
      }),
      (e) => e.code === -32602 && e.message.startsWith('params.range.start.line: expected '),
      String(line),
    );
  }
  await stop(s);
});

test('formulalex.maxDiagnostics caps what is published, the last saying how many more', async () => {
  const s = await initialized({ formulalex: { maxDiagnostics: 10 } });
  const uri = 'file:///many.fml';
  const pushed = await open(s, uri, 'A:=1;\n' + '}'.repeat(50));
  assert.strictEqual(pushed.length, 10);
  assert.strictEqual(pushed[8].message, pushed[0].message);
  assert.strictEqual(
    pushed[9].message,
    '41 more problems not shown (formulalex.maxDiagnostics is 10)',
  );
  assert.deepStrictEqual(pushed[9].range.start, { line: 1, character: 9 });
  const pulled = await s.connection.sendRequest('textDocument/diagnostic', {
    textDocument: { uri },
  });
  assert.deepStrictEqual(pulled.items, pushed);
  // The default is 200; a bad value is refused, naming the setting.
  s.connection.sendNotification('workspace/didChangeConfiguration', {
    settings: { formulalex: { maxDiagnostics: 3 } },
  });
  s.connection.sendNotification('textDocument/didChange', {
    textDocument: { uri, version: 2 },
    contentChanges: [],
  });
  assert.strictEqual((await s.published(uri, 2)).length, 3);
  const bad = raw();
  bad.write(
    message({
      id: 1,
      method: 'initialize',
      params: { capabilities: {}, initializationOptions: { formulalex: { maxDiagnostics: 0 } } },
    }),
  );
  await bad.until(1);
  assert.strictEqual(
    bad.answer(1).error.message,
    'formulalex.maxDiagnostics: expected a number from 1 to 1000000',
  );
  bad.write(INITIALIZE);
  bad.write(
    message({
      method: 'textDocument/didOpen',
      params: { textDocument: { uri, text: '}'.repeat(1500) } },
    }),
  );
  const got = await bad.until(3);
  assert.strictEqual(got[2].params.diagnostics.length, 200);
  assert.strictEqual(
    got[2].params.diagnostics[199].message,
    '1301 more problems not shown (formulalex.maxDiagnostics is 200)',
  );
  bad.write(message({ id: 2, method: 'shutdown' }) + message({ method: 'exit' }));
  assert.strictEqual(await bad.exited, 0);
  await stop(s);
});

test('positions never split a character', async (t) => {
  // The last byte of 😀 is an invalid token of its own: its range is the
  // whole emoji.  After a token that begins inside a character, the '@'
  // is where it is.
  const cases = [
    { encodings: ['utf-16'], surrogate: [1, 3], ats: [3, 8] },
    { encodings: ['utf-8'], surrogate: [3, 7], ats: [6, 14] },
  ];
  for (const c of cases) {
    await t.test(c.encodings[0], async () => {
      const s = await initialized({}, c.encodings);
      const emoji = await open(s, 'file:///s.fml', '短😀:=1;\n');
      assert.deepStrictEqual(
        emoji.map((d) => [d.range.start.line, d.range.start.character, d.range.end.character]),
        [[0, ...c.surrogate]],
      );
      const drift = await open(s, 'file:///d.fml', 'é均:@;é均:@;');
      assert.deepStrictEqual(
        drift.filter((d) => d.message === 'invalid token "@"').map((d) => d.range.start.character),
        c.ats,
      );
      await stop(s);
    });
  }
});

test('hover in the format the client asks for', async () => {
  const s = await initialized({}, ['utf-16'], { hover: { contentFormat: ['plaintext'] } });
  const uri = 'file:///p.fml';
  await open(s, uri, 'A:=1;\nX:A,COLORRED;\n');
  const hover = await s.connection.sendRequest('textDocument/hover', {
    textDocument: { uri },
    position: { line: 1, character: 2 },
  });
  assert.deepStrictEqual(hover.contents, {
    kind: 'plaintext',
    value: 'A: variable (:=) defined at line 1',
  });
  await stop(s);
});

test('completion', async (t) => {
  const s = await initialized({ keywords1: 'MA MAX CLOSE' }, ['utf-16']);
  assert.deepStrictEqual(s.result.capabilities.completionProvider, { resolveProvider: false });
  const uri = 'file:///c.fml';
  await open(s, uri, 'Ma5:=1;\nA:=ma\nB:=1+C>colorr\nX:C,LINETHICK\n{ ma\n');
  const complete = async (line, character) =>
    (
      await s.connection.sendRequest('textDocument/completion', {
        textDocument: { uri },
        position: { line, character },
      })
    ).items;
  await t.test('after := in lower case, with the edit of the name typed', async () => {
    const items = await complete(1, 5);
    assert.deepStrictEqual(
      items.map((i) => [i.label, i.kind, i.detail]),
      [
        ['Ma5', 6, 'variable, defined at line 1'],
        ['MA', 3, 'keyword list 1'],
        ['MAX', 3, 'keyword list 1'],
      ],
    );
    for (const i of items) {
      assert.deepStrictEqual(i.textEdit, {
        range: { start: { line: 1, character: 3 }, end: { line: 1, character: 5 } },
        newText: i.label,
      });
    }
  });
  await t.test('colour words after >', async () => {
    assert.deepStrictEqual(
      (await complete(2, 13)).map((i) => [i.label, i.kind, i.detail]),
      [['COLORRED', 16, 'colour']],
    );
  });
  await t.test('line thicknesses', async () => {
    assert.strictEqual((await complete(3, 13)).length, 9);
  });
  await t.test('nothing in a comment', async () => {
    assert.deepStrictEqual(await complete(4, 4), []);
  });
  await stop(s);
});

test('a bad setting is shown once', async () => {
  const s = await initialized({}, ['utf-16']);
  const shown = [];
  s.connection.onNotification('window/showMessage', (p) => shown.push(p));
  for (let i = 0; i < 2; i++) {
    s.connection.sendNotification('workspace/didChangeConfiguration', {
      settings: { formulalex: { encoding: 'latin1' } },
    });
  }
  await s.connection
    .sendRequest('textDocument/documentSymbol', { textDocument: { uri: 'file:///none.fml' } })
    .catch(() => {});
  assert.strictEqual(shown.length, 1, JSON.stringify(shown));
  assert.match(shown[0].message, /formulalex\.encoding: "latin1"/);
  await stop(s);
});

test('definition, references, highlights and rename', async (t) => {
  const s = await initialized({ keywords1: 'MA CLOSE' }, ['utf-16']);
  const uri = 'file:///n.fml';
  await open(s, uri, '短期:=MA(CLOSE,5);\nX:短期+短期*2;\n{短期} Y:=X;\n');
  const at = (line, character, more = {}) => ({
    textDocument: { uri },
    position: { line, character },
    ...more,
  });
  const range = (line, a, b) => ({ start: { line, character: a }, end: { line, character: b } });
  await t.test('capabilities', () => {
    const c = s.result.capabilities;
    assert.ok(c.definitionProvider && c.referencesProvider && c.documentHighlightProvider);
    // This client says nothing of prepareRename: LSP 3.17 then wants no prepareProvider.
    assert.strictEqual(c.renameProvider, true);
  });
  await t.test('definition', async () => {
    assert.deepStrictEqual(await s.connection.sendRequest('textDocument/definition', at(1, 6)), {
      uri,
      range: range(0, 0, 2),
    });
    assert.deepStrictEqual(await s.connection.sendRequest('textDocument/definition', at(2, 9)), {
      uri,
      range: range(1, 0, 1),
    });
    assert.strictEqual(
      await s.connection.sendRequest('textDocument/definition', at(0, 4)),
      null,
      'MA is defined nowhere',
    );
  });
  await t.test('references', async () => {
    const with_ = await s.connection.sendRequest(
      'textDocument/references',
      at(1, 3, { context: { includeDeclaration: true } }),
    );
    assert.deepStrictEqual(
      with_.map((l) => l.range),
      [range(0, 0, 2), range(1, 2, 4), range(1, 5, 7)],
    );
    const without = await s.connection.sendRequest(
      'textDocument/references',
      at(1, 3, { context: { includeDeclaration: false } }),
    );
    assert.deepStrictEqual(
      without.map((l) => l.range),
      [range(1, 2, 4), range(1, 5, 7)],
    );
  });
  await t.test('highlights', async () => {
    const marks = await s.connection.sendRequest('textDocument/documentHighlight', at(1, 0));
    assert.deepStrictEqual(marks, [
      { range: range(1, 0, 1), kind: 3 },
      { range: range(2, 8, 9), kind: 2 },
    ]);
  });
  await t.test('rename', async () => {
    assert.deepStrictEqual(await s.connection.sendRequest('textDocument/prepareRename', at(1, 3)), {
      range: range(1, 2, 4),
      placeholder: '短期',
    });
    const edit = await s.connection.sendRequest(
      'textDocument/rename',
      at(1, 3, { newName: 'Avg' }),
    );
    assert.deepStrictEqual(edit, {
      changes: {
        [uri]: [range(0, 0, 2), range(1, 2, 4), range(1, 5, 7)].map((r) => ({
          range: r,
          newText: 'Avg',
        })),
      },
    });
    const refusals = [
      [
        at(0, 4, { newName: 'B' }),
        /^MA is a name found in the first keyword list and cannot be renamed$/,
      ],
      [at(1, 3, { newName: '5DAYS' }), /^"5DAYS" cannot be the new name: it is a malformed number/],
      [at(1, 3, { newName: 'x' }), /x is already a name/],
      [at(2, 1, { newName: 'B' }), /no name at the cursor/],
    ];
    for (const [params, reason] of refusals) {
      await assert.rejects(
        s.connection.sendRequest('textDocument/rename', params),
        (e) => e.code === lsp.LSPErrorCodes.RequestFailed && reason.test(e.message),
      );
    }
  });
  await stop(s);
});
