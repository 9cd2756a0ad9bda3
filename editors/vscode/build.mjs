// SPDX-License-Identifier: MIT
// Stages the extension for one platform in a folder that vsce packages:
//   node build.mjs --modules NPM_DIR --out DIR --scopes SCOPES.json
//                  [--server SERVER_DIR] [--web PACKAGE_DIR [--browser-only]]
// NPM_DIR is where the committed lock's packages are installed (esbuild).
// DIR gets the manifest (this folder's package.json with the generated
// semanticTokenScopes, without what only the build needs), the language
// configuration, the licence and readme, the bundled client in dist/, and
// SERVER_DIR (the platform's formulalex-lsp in bin/, with its library and
// keyword lists where it looks for them) as server/.  With PACKAGE_DIR (the
// web package built by the wasm build), also the entry for VS Code for the
// Web: dist/web.js with formulalex.wasm beside it, the manifest's "browser";
// with --browser-only, that entry alone (the package for VS Code for the
// Web, whose hosts run no programs).
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const here = path.dirname(fileURLToPath(import.meta.url));
const { values: options } = parseArgs({
  options: {
    modules: { type: 'string' },
    out: { type: 'string' },
    scopes: { type: 'string' },
    server: { type: 'string' },
    web: { type: 'string' },
    'browser-only': { type: 'boolean' },
  },
});
if (!options.modules || !options.out || !options.scopes) {
  console.error(
    'usage: node build.mjs --modules NPM_DIR --out DIR --scopes SCOPES.json [--server DIR] [--web DIR]',
  );
  process.exit(2);
}
const modules = path.resolve(options.modules);
const { build } = createRequire(path.join(modules, 'package.json'))('esbuild');
const out = path.resolve(options.out);
fs.rmSync(out, { recursive: true, force: true });
fs.mkdirSync(out, { recursive: true });

const manifest = JSON.parse(fs.readFileSync(path.join(here, 'package.json'), 'utf8'));
manifest.contributes.semanticTokenScopes = JSON.parse(fs.readFileSync(options.scopes, 'utf8'));
for (const key of ['scripts', 'dependencies', 'devDependencies', 'private']) delete manifest[key];
if (options.web) manifest.browser = './dist/web.js';
if (options.web && options['browser-only']) delete manifest.main;
fs.writeFileSync(path.join(out, 'package.json'), `${JSON.stringify(manifest, null, 2)}\n`);

fs.writeFileSync(path.join(out, '.vscodeignore'), '# Everything staged here is packed.\n');
fs.copyFileSync(
  path.join(here, 'language-configuration.json'),
  path.join(out, 'language-configuration.json'),
);
fs.copyFileSync(path.join(here, 'README.md'), path.join(out, 'README.md'));
fs.copyFileSync(path.join(here, '..', '..', 'LICENSE'), path.join(out, 'LICENSE'));

if (manifest.main) {
  await build({
    bundle: true,
    external: ['vscode'],
    format: 'cjs',
    logLevel: 'warning',
    nodePaths: [path.join(modules, 'node_modules')],
    entryPoints: [path.join(here, 'src', 'extension.js')],
    outfile: path.join(out, 'dist', 'extension.js'),
    platform: 'node',
    target: 'node18',
  });
}

if (options.web) {
  const web = path.resolve(options.web);
  await build({
    bundle: true,
    external: ['vscode'],
    format: 'cjs',
    logLevel: 'warning',
    alias: { formulalex: path.join(web, 'index.js') },
    // The package finds its module beside itself by import.meta.url, which
    // a CommonJS bundle lacks; the entry hands load() the bytes instead.
    logOverride: { 'empty-import-meta': 'silent' },
    entryPoints: [path.join(here, 'src', 'web.js')],
    outfile: path.join(out, 'dist', 'web.js'),
    platform: 'browser',
    target: 'es2022',
  });
  fs.copyFileSync(path.join(web, 'formulalex.wasm'), path.join(out, 'dist', 'formulalex.wasm'));
}

if (options.server)
  fs.cpSync(options.server, path.join(out, 'server'), { recursive: true, verbatimSymlinks: true });
