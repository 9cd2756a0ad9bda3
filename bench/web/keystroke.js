// SPDX-License-Identifier: MIT
// Runs in the demo page (page.evaluate): a 1 MB document put into the
// editor, the time until the viewport is highlighted, then keystrokes in
// the middle of the document, each timed from its dispatch to the layout
// after it, a frame apart, as a user types.
export async function keystrokes(text, keys) {
  const { view } = window.formulalexDemo;
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  const highlighted = () =>
    [...view.contentDOM.querySelectorAll('.cm-line')].every(
      (l) => l.textContent === '' || l.querySelector('[class*="fl-"]'),
    );
  const start = performance.now();
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
  const dispatched = performance.now() - start;
  while (!highlighted()) await frame();
  const firstHighlight = performance.now() - start;
  const middle = view.state.doc.line(Math.floor(view.state.doc.lines / 2));
  view.dispatch({ selection: { anchor: middle.to }, scrollIntoView: true });
  for (let i = 0; i < 5; ++i) await frame();
  const times = [];
  for (let i = 0; i < keys; ++i) {
    const at = view.state.selection.main.head;
    const t0 = performance.now();
    view.dispatch({
      changes: { from: at, insert: 'ABC+1;'[i % 6] },
      selection: { anchor: at + 1 },
      userEvent: 'input.type',
    });
    void view.contentDOM.offsetHeight; // the layout that the frame would do
    times.push(performance.now() - t0);
    await frame();
  }
  const highlightedAfter = highlighted();
  times.sort((a, b) => a - b);
  const pick = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
  return {
    dispatched,
    firstHighlight,
    p50: pick(0.5),
    p95: pick(0.95),
    max: times[times.length - 1],
    keys,
    highlightedAfter,
    docLength: view.state.doc.length,
  };
}
