// SPDX-License-Identifier: MIT
// Loaded into a copy of a formulalex page by browser_render.cmake: reports,
// for each token class in the formula text, how many spans carry it and the
// colours the browser computed for them, the formula block's background
// and where it lies, and whether its Chinese characters have glyphs.
(function () {
  var seen = {},
    order = [];
  var spans = document.querySelectorAll('pre.formula span');
  for (var i = 0; i < spans.length; ++i) {
    var c = spans[i].className;
    if (!(c in seen)) {
      var style = getComputedStyle(spans[i]);
      seen[c] = { count: 0, color: style.color, background: style.backgroundColor };
      order.push(c);
    }
    seen[c].count++;
  }
  var lines = [];
  for (var k = 0; k < order.length; ++k) {
    var s = seen[order[k]];
    lines.push(
      'probe ' +
        order[k] +
        ' ' +
        s.count +
        ' ' +
        s.color.replace(/ /g, '') +
        ' ' +
        s.background.replace(/ /g, ''),
    );
  }
  var block = document.querySelector('pre.formula');
  lines.push('block ' + getComputedStyle(block).backgroundColor.replace(/ /g, ''));
  var r = block.getBoundingClientRect();
  lines.push(
    'rect ' +
      Math.ceil(r.left) +
      ' ' +
      Math.ceil(r.top) +
      ' ' +
      Math.floor(r.width) +
      ' ' +
      Math.floor(r.height),
  );
  // Chinese text has glyphs of its own: two different characters of the
  // block, drawn in the block's font, differ.  Without a font that holds
  // them, both are the same missing-glyph box.
  var chinese = [];
  var text = block.textContent;
  for (var j = 0; j < text.length && chinese.length < 2; ++j)
    if (
      text.charCodeAt(j) >= 0x4e00 &&
      text.charCodeAt(j) <= 0x9fff &&
      chinese.indexOf(text[j]) < 0
    )
      chinese.push(text[j]);
  var pictures = chinese.map(function (c) {
    var canvas = document.createElement('canvas');
    canvas.width = canvas.height = 40;
    var context = canvas.getContext('2d');
    var style = getComputedStyle(block);
    context.font = style.fontSize + ' ' + style.fontFamily;
    context.fillText(c, 4, 30);
    return Array.prototype.join.call(context.getImageData(0, 0, 40, 40).data, ',');
  });
  lines.push(
    'cjk ' +
      chinese.join('') +
      ' ' +
      (pictures.length == 2 && pictures[0] != pictures[1] ? 'distinct' : 'alike'),
  );
  var out = document.createElement('pre');
  out.textContent = '\n' + lines.join('\n') + '\n';
  document.body.appendChild(out);
})();
