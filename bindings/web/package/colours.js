// SPDX-License-Identifier: MIT
// The editors' light and dark looks, from the library's style table
// (tokens.js): each row's colour, background and font, and the editor's
// own text and background, which are TOKEN_END's.
import { tokenCodes, tokenTable } from './tokens.js';

const COLUMNS = Object.freeze({
  light: Object.freeze({ colour: 'light', background: 'lightBackground' }),
  dark: Object.freeze({ colour: 'dark', background: 'darkBackground' }),
});

/**
 * How `row` is shown in `scheme` ("light" or "dark"): its colour, its
 * background ('' for the editor's own) and whether it is bold and italic.
 */
export function tokenLook(row, scheme) {
  const columns = COLUMNS[scheme];
  const font = row.font.split(' ');
  return Object.freeze({
    colour: row[columns.colour],
    background: row[columns.background],
    bold: font.includes('bold'),
    italic: font.includes('italic'),
  });
}

/** The editor's own text colour and background in `scheme`. */
export function editorLook(scheme) {
  const { colour, background } = tokenLook(tokenTable[tokenCodes.END], scheme);
  return Object.freeze({ text: colour, background });
}

// Each row's colour by its class, and the editor's background and text.
function scheme(which) {
  const byClass = Object.fromEntries(
    tokenTable.map((row) => [row.className, tokenLook(row, which).colour]),
  );
  return Object.freeze({ ...byClass, ...editorLook(which) });
}

/** The colours by the row's class (and background, text), light and dark. */
export const colours = Object.freeze({ light: scheme('light'), dark: scheme('dark') });
