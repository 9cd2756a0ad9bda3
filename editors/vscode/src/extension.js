// SPDX-License-Identifier: MIT
// The extension on the desktop: a language client that starts formulalex-lsp
// for formula documents, passes the formulalex.* settings to it (at start and
// on every change) and shows its log in the output channel "formulalex".
// Everything the editor shows comes from the server: colours (semantic
// tokens), problems, completion, hover, navigation, rename, folding and the
// outline.
import * as vscode from 'vscode';
import { LanguageClient } from 'vscode-languageclient/node';

import { findServer, notFoundMessage, serverCandidates } from './server_path.js';

let client;

// The settings as the server reads them: a "formulalex" object.
function serverSettings() {
  const config = vscode.workspace.getConfiguration('formulalex');
  return {
    formulalex: {
      encoding: config.get('encoding'),
      keywords1: config.get('keywords1') ?? null,
      keywords2: config.get('keywords2') ?? null,
      maxDiagnostics: config.get('maxDiagnostics'),
    },
  };
}

function serverProgram(context, output) {
  const setting = vscode.workspace.getConfiguration('formulalex').get('server.path');
  const candidates = serverCandidates({
    setting,
    extensionPath: context.extensionPath,
    platform: process.platform,
    pathVariable: process.env.PATH,
  });
  const { found, tried } = findServer(candidates);
  if (!found) return { message: notFoundMessage(tried) };
  output.appendLine(`formulalex: starting ${found.path} (${found.from})`);
  // A program named by the setting that cannot be started is the user's
  // mistake to hear of, even when another one starts.
  const wrongSetting = tried.find((c) => c.from === 'setting');
  const warning = wrongSetting
    ? `formulalex: formulalex.server.path names ${wrongSetting.path}, which cannot be started; started ${found.path} instead.`
    : undefined;
  return { program: found.path, warning };
}

async function start(context, output) {
  const { program, message, warning } = serverProgram(context, output);
  if (!program) {
    output.appendLine(message);
    vscode.window.showErrorMessage(message);
    return;
  }
  if (warning) {
    output.appendLine(warning);
    vscode.window.showWarningMessage(warning);
  }
  client = new LanguageClient(
    'formulalex',
    'formulalex',
    { command: program, args: [] },
    {
      documentSelector: [{ language: 'formula' }],
      outputChannel: output,
      initializationOptions: serverSettings(),
      // Each change sends the section whole: { formulalex: { ... } }.
      synchronize: { configurationSection: 'formulalex' },
    },
  );
  await client.start();
}

async function stop() {
  const running = client;
  client = undefined;
  if (running) await running.stop();
}

export async function activate(context) {
  const output = vscode.window.createOutputChannel('formulalex');
  context.subscriptions.push(output);
  context.subscriptions.push(
    vscode.workspace.onDidChangeConfiguration(async (event) => {
      if (!event.affectsConfiguration('formulalex.server.path')) return;
      await stop();
      await start(context, output);
    }),
  );
  await start(context, output);
}

export async function deactivate() {
  await stop();
}
