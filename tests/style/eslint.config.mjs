// SPDX-License-Identifier: MIT
// ESLint's configuration for every JavaScript file of the checkout: the
// recommended rules, and the globals of the environment each file runs in.
// The style stage (tests/stages/01-style.sh) copies it beside the packages
// it installs from this folder's lock, and runs it from the checkout's root,
// so the patterns below are paths from there.
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: 'module',
    },
    rules: {
      // An object's other properties taken apart from one left out
      // (`({ file: _, ...rest }) => rest`) are the point of the pattern:
      // the one left out is unused on purpose.
      'no-unused-vars': ['error', { ignoreRestSiblings: true }],
    },
  },
  // The web package runs in browsers and in Node alike.
  {
    files: ['bindings/web/package/**'],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
  },
  // The demo pages and the browser entry of the VS Code extension (a web
  // worker's extension host).
  {
    files: [
      'bindings/web/demo/demo.js',
      'bindings/web/demo/monaco-demo.js',
      'editors/vscode/src/web.js',
    ],
    languageOptions: { globals: globals.browser },
  },
  // Scripts and the extension's desktop client, run by Node.
  {
    files: [
      'bindings/web/demo/build.js',
      'editors/vscode/build.mjs',
      'editors/vscode/src/extension.js',
      'editors/vscode/src/server_path.js',
    ],
    languageOptions: { globals: globals.node },
  },
  // Tests and benchmarks: run by Node, with functions they hand to a page
  // (page.evaluate) that run in the browser.
  {
    files: ['tests/**', 'bench/**'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
  // Loaded into a page as a plain script.
  {
    files: ['tests/cli/probe.js'],
    languageOptions: { sourceType: 'script', globals: globals.browser },
  },
  // The language server's protocol client: CommonJS under Node.
  {
    files: ['tests/lsp/node/**'],
    languageOptions: { sourceType: 'commonjs', globals: globals.node },
  },
];
