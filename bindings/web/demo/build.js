// SPDX-License-Identifier: MIT
// npm run build: the demo pages into dist/, one folder: index.html (the
// CodeMirror page) with one script holding the package, CodeMirror and the
// module's bytes, and monaco.html with its script, style sheet and font.  The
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
const common = {
  bundle: true,
  format: 'iife',
  target: 'es2022',
  minify: true,
  loader: { '.wasm': 'binary', '.ttf': 'file' },
  alias: { formulalex: pkg },
  // The bytes are given to load(): the default place of the module, beside
  // the package's own file, has no meaning in one script.
  define: { 'import.meta.url': 'undefined' },
  // The package's editor support imports the editors from here.
  nodePaths: [join(here, 'node_modules')],
  logLevel: 'error',
};
await build({ ...common, entryPoints: [join(here, 'demo.js')], outfile: join(out, 'demo.js') });
await build({
  ...common,
  entryPoints: [join(here, 'monaco-demo.js')],
  outfile: join(out, 'monaco-demo.js'),
});
copyFileSync(join(here, 'monaco.html'), join(out, 'monaco.html'));
copyFileSync(join(here, 'index.html'), join(out, 'index.html'));
console.log(`demo page in ${out}`);
