// SPDX-License-Identifier: MIT
// The colours of the editors' light and dark themes, by the token row's
// class (and the editor's background and text).
export const colours = Object.freeze({
  light: Object.freeze({
    background: '#ffffff', text: '#1f2328', name: '#1f2328', keyword1: '#0550ae', keyword2: '#8250df',
    color: '#953800', 'rgb-color': '#953800', 'line-thick': '#116329', 'draw-style': '#116329',
    number: '#0a3069', operator: '#cf222e', comment: '#6e7781', 'comment-end': '#6e7781',
    string: '#0a3069', 'string-end': '#0a3069', 'string-eol': '#a40e26', invalid: '#d1242f',
  }),
  dark: Object.freeze({
    background: '#0d1117', text: '#e6edf3', name: '#e6edf3', keyword1: '#79c0ff', keyword2: '#d2a8ff',
    color: '#ffa657', 'rgb-color': '#ffa657', 'line-thick': '#7ee787', 'draw-style': '#7ee787',
    number: '#a5d6ff', operator: '#ff7b72', comment: '#8b949e', 'comment-end': '#8b949e',
    string: '#a5d6ff', 'string-end': '#a5d6ff', 'string-eol': '#ffa198', invalid: '#f85149',
  }),
});
