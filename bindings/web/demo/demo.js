// SPDX-License-Identifier: MIT
// The demo page: a CodeMirror editor with the formula language of
// formulalex/codemirror, fields for the two keyword lists, and the token
// table of the text.  The module's bytes are in the bundle, so the page
// works from file:// as from any static server.
import { autocompletion, completionKeymap } from '@codemirror/autocomplete';
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { codeFolding, foldGutter, foldKeymap } from '@codemirror/language';
import { forEachDiagnostic, lintGutter } from '@codemirror/lint';
import { EditorState } from '@codemirror/state';
import { EditorView, drawSelection, keymap, lineNumbers } from '@codemirror/view';
import { defaultKeywords1, defaultKeywords2, load } from 'formulalex';
import { formula, setKeywords } from 'formulalex/codemirror';
import wasm from 'formulalex/formulalex.wasm';

const EXAMPLE = `{ Two moving averages
  and where they cross }
MA5:=MA(CLOSE,5);
MA10:=MA(CLOSE,10);
短期:=EMA(CLOSE,3);
MA5,COLORRED,LINETHICK2;
MA10,COLORFF9900;
DRAWTEXT(CROSS(MA5,MA10),LOW*0.98,'Buy'),COLORYELLOW; // golden cross
`;
const SHOWN = 500; // rows of the token table

// The table of the first tokens: a long text is scanned only as far as
// the table shows it (to a line's end), so that typing stays quick.
function tokenRows(fl, whole) {
  const cut = whole.length > 1 << 16 ? whole.indexOf('\n', 1 << 14) : -1;
  const text = cut < 0 ? whole : whole.slice(0, cut + 1);
  const tokens = fl.tokenize(text, lists());
  const body = document.getElementById('tokens');
  body.replaceChildren(
    ...tokens.slice(0, SHOWN).map((t) => {
      const row = document.createElement('tr');
      for (const cell of [t.from, t.to, t.name, JSON.stringify(text.slice(t.from, t.to))]) {
        const td = document.createElement('td');
        td.textContent = String(cell);
        row.append(td);
      }
      return row;
    }),
  );
  document.getElementById('status').textContent =
    cut >= 0
      ? `the first ${SHOWN} tokens of ${whole.length} characters`
      : tokens.length > SHOWN
        ? `${tokens.length} tokens, the first ${SHOWN} shown`
        : `${tokens.length} tokens`;
}

const field = (id) => document.getElementById(id);
const lists = () => ({ keywords1: field('keywords1').value, keywords2: field('keywords2').value });

load(wasm).then((fl) => {
  field('keywords1').value = defaultKeywords1.trim();
  field('keywords2').value = defaultKeywords2.trim();
  // The table follows a moment after typing stops: laying out its rows
  // again at every key would cost more than the editor's own work.
  let pending = 0;
  const refresh = (view) => {
    clearTimeout(pending);
    pending = setTimeout(() => tokenRows(fl, view.state.doc.toString()), 300);
  };
  const view = new EditorView({
    parent: document.getElementById('editor'),
    state: EditorState.create({
      doc: EXAMPLE,
      extensions: [
        lineNumbers(),
        foldGutter(),
        codeFolding(),
        drawSelection(),
        history(),
        lintGutter(),
        autocompletion(),
        keymap.of([...completionKeymap, ...foldKeymap, ...historyKeymap, ...defaultKeymap]),
        formula(fl, { ...lists(), lintDelay: 200 }),
        EditorView.updateListener.of((update) => update.docChanged && refresh(update.view)),
      ],
    }),
  });
  for (const id of ['keywords1', 'keywords2'])
    field(id).addEventListener('input', () => {
      setKeywords(view, lists());
      refresh(view);
    });
  tokenRows(fl, view.state.doc.toString());
  // For the tests and the benchmark: the view, the library, and the
  // diagnostics shown, as [from, message].
  const diagnostics = () => {
    const out = [];
    forEachDiagnostic(view.state, (d, from) => out.push([from, d.message]));
    return out;
  };
  window.formulalexDemo = { view, fl, diagnostics };
});
