// SPDX-License-Identifier: MIT
// Where the extension looks for formulalex-lsp, in order: the setting
// formulalex.server.path, the program that comes with the extension for
// this platform (server/bin/ in a platform's package), then each folder of
// PATH.  Kept apart from the editor so that Node alone can test it.
import fs from 'node:fs';
import path from 'node:path';

/** The program's file name on a platform (`process.platform`). */
export function programName(platform) {
  return platform === 'win32' ? 'formulalex-lsp.exe' : 'formulalex-lsp';
}

/**
 * The places to try, in order, each as { path, from }: `from` is
 * 'setting', 'extension' or 'PATH'.
 */
export function serverCandidates({ setting, extensionPath, platform, pathVariable }) {
  const name = programName(platform);
  const join = platform === 'win32' ? path.win32.join : path.posix.join;
  const candidates = [];
  if (setting && setting.trim() !== '') candidates.push({ path: setting.trim(), from: 'setting' });
  if (extensionPath)
    candidates.push({ path: join(extensionPath, 'server', 'bin', name), from: 'extension' });
  const separator = platform === 'win32' ? ';' : ':';
  for (const folder of (pathVariable ?? '').split(separator)) {
    if (folder !== '') candidates.push({ path: join(folder, name), from: 'PATH' });
  }
  return candidates;
}

/** Whether `file` is a program this process may start. */
export function runnable(file, platform = process.platform) {
  try {
    if (!fs.statSync(file).isFile()) return false;
    if (platform !== 'win32') fs.accessSync(file, fs.constants.X_OK);
    return true;
  } catch {
    return false;
  }
}

/**
 * The first candidate that can be started, and the ones tried before it:
 * { found: candidate or undefined, tried: [candidate...] }.
 */
export function findServer(candidates, canRun = runnable) {
  const tried = [];
  for (const candidate of candidates) {
    if (canRun(candidate.path)) return { found: candidate, tried };
    tried.push(candidate);
  }
  return { found: undefined, tried };
}

/** The message shown when no candidate can be started. */
export function notFoundMessage(tried) {
  const places = tried.map((c) => `${c.path} (${c.from})`).join(', ');
  return `formulalex: cannot start the language server formulalex-lsp. Tried: ${places || 'nothing'}. Set formulalex.server.path to the program.`;
}
