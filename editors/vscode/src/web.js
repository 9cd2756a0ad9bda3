// SPDX-License-Identifier: MIT
// The extension where no server can run (VS Code for the Web): the library
// itself, compiled to WebAssembly (the formulalex web package), colours the
// documents through semantic tokens (the token table's types and
// modifiers, as the server's legend has them) and shows their problems (the
// library's check).  Completion, hover, navigation, rename, folding and the
// outline need the server, and are not offered here.
import * as vscode from 'vscode';

import { load, tokenTable } from 'formulalex';

// The legend: each semantic type and modifier of the token table, in the
// table's order; each code's type index and modifier bits (none: no token).
const types = [];
const modifiers = [];
const kinds = tokenTable.map((row) => {
  if (row.semanticType === '') return undefined;
  if (!types.includes(row.semanticType)) types.push(row.semanticType);
  let bits = 0;
  for (const modifier of row.semanticModifiers.split(' ').filter(Boolean)) {
    if (!modifiers.includes(modifier)) modifiers.push(modifier);
    bits |= 1 << modifiers.indexOf(modifier);
  }
  return { type: types.indexOf(row.semanticType), bits };
});
const legend = new vscode.SemanticTokensLegend(types, modifiers);

function settings() {
  const config = vscode.workspace.getConfiguration('formulalex');
  const lists = {};
  for (const key of ['keywords1', 'keywords2']) {
    const words = config.get(key);
    if (typeof words === 'string') lists[key] = words;
  }
  return {
    lists,
    encoding: config.get('encoding') ?? 'utf-8',
    most: config.get('maxDiagnostics') ?? 1000,
  };
}

// The tokens of `document` as semantic tokens; one that spans lines (a
// brace comment) is sent a line at a time, as editors take them.
function semanticTokens(fl, document) {
  const builder = new vscode.SemanticTokensBuilder(legend);
  for (const token of fl.tokenize(document.getText(), settings().lists)) {
    const kind = kinds[token.code];
    if (!kind || token.from === token.to) continue;
    const start = document.positionAt(token.from);
    const end = document.positionAt(token.to);
    for (let line = start.line; line <= end.line; ++line) {
      const from = line === start.line ? start.character : 0;
      const to = line === end.line ? end.character : document.lineAt(line).text.length;
      if (to > from) builder.push(line, from, to - from, kind.type, kind.bits);
    }
  }
  return builder.build();
}

function diagnostics(fl, document) {
  const { encoding, most } = settings();
  return fl
    .check(document.getText(), { encoding })
    .slice(0, most)
    .map((problem) => {
      const range = new vscode.Range(
        document.positionAt(problem.from),
        document.positionAt(problem.to),
      );
      const severity =
        problem.severity === 'error'
          ? vscode.DiagnosticSeverity.Error
          : vscode.DiagnosticSeverity.Information;
      const diagnostic = new vscode.Diagnostic(range, problem.message, severity);
      diagnostic.source = 'formulalex';
      diagnostic.code = problem.kind;
      return diagnostic;
    });
}

export async function activate(context) {
  const wasm = await vscode.workspace.fs.readFile(
    vscode.Uri.joinPath(context.extensionUri, 'dist', 'formulalex.wasm'),
  );
  const fl = await load(wasm);
  const selector = { language: 'formula' };
  const changed = new vscode.EventEmitter();
  context.subscriptions.push(
    changed,
    vscode.languages.registerDocumentSemanticTokensProvider(
      selector,
      {
        onDidChangeSemanticTokens: changed.event,
        provideDocumentSemanticTokens: (document) => semanticTokens(fl, document),
      },
      legend,
    ),
  );

  const problems = vscode.languages.createDiagnosticCollection('formulalex');
  context.subscriptions.push(problems);
  const show = (document) => {
    if (document.languageId === 'formula') problems.set(document.uri, diagnostics(fl, document));
  };
  context.subscriptions.push(
    vscode.workspace.onDidOpenTextDocument(show),
    vscode.workspace.onDidChangeTextDocument((event) => show(event.document)),
    vscode.workspace.onDidCloseTextDocument((document) => problems.delete(document.uri)),
    vscode.workspace.onDidChangeConfiguration((event) => {
      if (!event.affectsConfiguration('formulalex')) return;
      vscode.workspace.textDocuments.forEach(show);
      changed.fire();
    }),
  );
  vscode.workspace.textDocuments.forEach(show);
}

export function deactivate() {}
