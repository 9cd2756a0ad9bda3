// SPDX-License-Identifier: MIT
// npm run build: the demo page into dist/, one folder (index.html and one
// script holding the package, CodeMirror and the module's bytes).  The
// package is the one built beside this folder (../package), or the folder
// that FORMULALEX_WEB_PACKAGE names.
import { build } from 'esbuild';
import { copyFileSync, mkdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const pkg = resolve(process.env.FORMULALEX_WEB_PACKAGE ?? join(here, '../package'));
const out = join(here, 'dist');
mkdirSync(out, { recursive: true });
await build({
  entryPoints: [join(here, 'demo.js')],
  bundle: true,
  format: 'iife',
  target: 'es2022',
  minify: true,
  loader: { '.wasm': 'binary' },
  alias: { formulalex: pkg },
  // The bytes are given to load(): the default place of the module, beside
  // the package's own file, has no meaning in one script.
  define: { 'import.meta.url': 'undefined' },
  // The package's CodeMirror support imports CodeMirror from here.
  nodePaths: [join(here, 'node_modules')],
  outfile: join(out, 'demo.js'),
  logLevel: 'warning',
});
copyFileSync(join(here, 'index.html'), join(out, 'index.html'));
console.log(`demo page in ${out}`);
