// SPDX-License-Identifier: MIT
// The web benchmark (bench/web/run.sh runs it): throughput of the module in
// Node and in Chromium against the native batch road on the same corpus,
// after proving that they give the same tokens; the cost of token objects;
// the demo page's first highlight and keystrokes in a 1 MB document.
// Prints a Markdown report.
//
//   node bench/web/run.js NATIVE_BUILD WASM_BUILD
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { performance } from 'node:perf_hooks';

import { keystrokes } from './keystroke.js';
import { measure } from './throughput.js';

const here = dirname(fileURLToPath(import.meta.url));
const [nativeBuild, wasmBuild] = process.argv.slice(2).map((p) => resolve(p));
const rounds = Number(process.env.BENCH_ROUNDS ?? 7);
const work = join(wasmBuild, 'bench-web');
mkdirSync(work, { recursive: true });
const corpusFile = join(work, 'corpus.fml');
const road = join(nativeBuild, 'bench/web_batch_road');
execFileSync(road, ['write', corpusFile]);
const bytes = new Uint8Array(readFileSync(corpusFile));

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const mbps = (n, seconds) => n / (1 << 20) / median(seconds);

// Interleaved: native, Node, Chromium, and again, each a few rounds.
const pkgDir = join(wasmBuild, 'bindings/web/package');
const { load } = await import(pathToFileURL(join(pkgDir, 'index.js')).href);
const fl = await load();
const require = createRequire(join(wasmBuild, 'tests/web/node/package.json'));
const puppeteer = (await import(pathToFileURL(require.resolve('puppeteer-core')).href)).default;
// Chromium's sandbox refuses to run as root: only root goes without it.
const browser = await puppeteer.launch({
  executablePath: process.env.FORMULALEX_CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  args: process.getuid?.() === 0 ? ['--no-sandbox'] : [],
});

const files = {
  '/corpus.fml': corpusFile,
  '/bench/throughput.js': join(here, 'throughput.js'),
  '/bench/page.html': join(here, 'page.html'),
};
const server = createServer((req, res) => {
  const path = new URL(req.url, 'http://x').pathname;
  const file = files[path] ?? (path.startsWith('/package/') ? join(pkgDir, path.slice(9)) : null);
  if (!file) return res.writeHead(404).end();
  const type = file.endsWith('.js')
    ? 'text/javascript'
    : file.endsWith('.wasm')
      ? 'application/wasm'
      : file.endsWith('.html')
        ? 'text/html'
        : 'application/octet-stream';
  try {
    res.writeHead(200, { 'content-type': type }).end(readFileSync(file));
  } catch {
    res.writeHead(404).end();
  }
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const base = `http://127.0.0.1:${server.address().port}`;

const native = { seconds: [] };
const node = { raw: [], objects: [], strings: [] };
const chrome = { raw: [], objects: [], strings: [] };
let lists;
for (let pass = 0; pass < 3; ++pass) {
  const n = JSON.parse(
    execFileSync(road, ['time', corpusFile, String(rounds)], { encoding: 'utf8' }),
  );
  Object.assign(native, { tokens: n.tokens, hash: n.hash, bytes: n.bytes });
  native.seconds.push(...n.seconds);
  lists = { keywords1: n.keywords1, keywords2: n.keywords2 };

  const m = measure(fl, bytes, lists, rounds, () => performance.now());
  if (m.tokens !== n.tokens || m.hash !== n.hash)
    throw new Error(
      `Node gave ${m.tokens} tokens (hash ${m.hash}), the native road ${n.tokens} (${n.hash})`,
    );
  for (const k of ['raw', 'objects', 'strings']) node[k].push(...m[k]);
  node.stringUnits = m.stringUnits;

  const page = await browser.newPage();
  const query = new URLSearchParams({ rounds, ...lists });
  await page.goto(`${base}/bench/page.html?${query}`);
  await page.waitForFunction(() => window.result, { timeout: 600000, polling: 200 });
  const c = await page.evaluate(() => window.result);
  await page.close();
  if (c.tokens !== n.tokens || c.hash !== n.hash)
    throw new Error(
      `Chromium gave ${c.tokens} tokens (hash ${c.hash}), the native road ${n.tokens} (${n.hash})`,
    );
  for (const k of ['raw', 'objects', 'strings']) chrome[k].push(...c[k]);
}
server.close();

// The demo page, a 1 MB document: the realistic part of the corpus as text.
const megabyte = new TextDecoder().decode(bytes.subarray(0, 1 << 20));
const demoPage = await browser.newPage();
await demoPage.setViewport({ width: 1200, height: 900 });
await demoPage.goto(pathToFileURL(join(wasmBuild, 'bindings/web/demo/dist/index.html')).href);
await demoPage.waitForFunction(() => window.formulalexDemo, { timeout: 20000 });
const keys = await demoPage.evaluate(keystrokes, megabyte, 300);
await browser.close();
if (!keys.highlightedAfter)
  throw new Error('the viewport was not highlighted after the keystrokes');

const ratio = (web) => mbps(bytes.length, web) / mbps(bytes.length, native.seconds);
const chromiumVersion = execFileSync(
  process.env.FORMULALEX_CHROMIUM ?? '/usr/bin/chromium',
  ['--version'],
  {
    encoding: 'utf8',
    stdio: ['ignore', 'pipe', 'ignore'],
  },
).trim();
const cpu =
  readFileSync('/proc/cpuinfo', 'utf8').match(/model name\s*:\s*(.*)/)?.[1] ?? 'unknown CPU';
const report = `Measured by \`sh bench/web/run.sh\` on ${cpu}, Node ${process.versions.node}, ${chromiumVersion}; medians of ${3 * rounds} rounds, interleaved.

The corpus: ${(bytes.length / (1 << 20)).toFixed(0)} MB (${native.tokens} tokens) of realistic formulas with GBK and UTF-8 names, bytes 0x80-0xFF, one-byte tokens and one long comment; every road gave the same ${native.tokens} tokens (hash of codes and offsets ${native.hash}).

| road | MB/s | × native |
|---|---|---|
| native library, \`formulalex_next_tokens\` | ${mbps(bytes.length, native.seconds).toFixed(1)} | 1.00 |
| Node, batches (\`nextRaw\`, no token objects) | ${mbps(bytes.length, node.raw).toFixed(1)} | ${ratio(node.raw).toFixed(2)} |
| Node, \`tokenizeBytes\` (token objects) | ${mbps(bytes.length, node.objects).toFixed(1)} | ${ratio(node.objects).toFixed(2)} |
| Node, \`tokenize\` of the text as a string (UTF-16 offsets) | ${mbps(bytes.length, node.strings).toFixed(1)} | ${ratio(node.strings).toFixed(2)} |
| Chromium, batches (\`nextRaw\`) | ${mbps(bytes.length, chrome.raw).toFixed(1)} | ${ratio(chrome.raw).toFixed(2)} |
| Chromium, \`tokenizeBytes\` | ${mbps(bytes.length, chrome.objects).toFixed(1)} | ${ratio(chrome.objects).toFixed(2)} |
| Chromium, \`tokenize\` of the string | ${mbps(bytes.length, chrome.strings).toFixed(1)} | ${ratio(chrome.strings).toFixed(2)} |

Token objects cost ${(((median(node.objects) - median(node.raw)) / native.tokens) * 1e9).toFixed(0)} ns a token in Node and ${(((median(chrome.objects) - median(chrome.raw)) / native.tokens) * 1e9).toFixed(0)} ns in Chromium (\`tokenizeBytes\` less the batches alone).

The demo page in Chromium (${(megabyte.length / 1e6).toFixed(2)} million UTF-16 units, ${keys.docLength} in the editor):

| what | ms |
|---|---|
| the 1 MB document put in (the dispatch) | ${keys.dispatched.toFixed(1)} |
| first full highlight of the viewport, from the dispatch | ${keys.firstHighlight.toFixed(1)} |
| a keystroke in the middle, median | ${keys.p50.toFixed(2)} |
| a keystroke, 95th percentile (of ${keys.keys}) | ${keys.p95.toFixed(2)} |
| a keystroke, slowest | ${keys.max.toFixed(2)} |
`;
writeFileSync(join(work, 'report.md'), report);
process.stdout.write(report);
