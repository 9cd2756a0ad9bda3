// SPDX-License-Identifier: MIT
// The Monaco page: an editor with the formula language of formulalex/monaco.
// Monaco runs without its web worker here (a page from file:// may start
// none), which the formula language does not need.
import * as monaco from 'monaco-editor/esm/vs/editor/editor.api.js';
import { load } from 'formulalex';
import { followColourScheme, languageId, registerFormula } from 'formulalex/monaco';
import wasm from 'formulalex/formulalex.wasm';

const EXAMPLE = `{ Two moving averages
  and where they cross }
MA5:=MA(CLOSE,5);
短期:=EMA(CLOSE,3);
MA5,COLORRED,LINETHICK2;
DRAWTEXT(CROSS(MA5,短期),LOW*0.98,'Buy'),COLORYELLOW; // golden cross
`;

load(wasm).then((fl) => {
  registerFormula(monaco, fl, { lintDelay: 100 });
  followColourScheme(monaco);
  const editor = monaco.editor.create(document.getElementById('editor'), {
    value: EXAMPLE,
    language: languageId,
    minimap: { enabled: false },
    automaticLayout: true,
    fontSize: 15,
    // Keys do what they say: no closing pairs, indents or suggestions.
    quickSuggestions: false,
    suggestOnTriggerCharacters: false,
    wordBasedSuggestions: 'off',
    autoClosingBrackets: 'never',
    autoClosingQuotes: 'never',
    autoIndent: 'none',
    bracketPairColorization: { enabled: false },
  });
  window.formulalexMonaco = { monaco, editor, fl };
});
