// SPDX-License-Identifier: MIT
// Loaded into a copy of a formulalex page by browser_render.cmake: reports,
// for each token class in the formula text, how many spans carry it and the
// colours the browser computed for them, and the formula block's background
// and where it lies.
(function () {
  var seen = {}, order = [];
  var spans = document.querySelectorAll('pre.formula span');
  for (var i = 0; i < spans.length; ++i) {
    var c = spans[i].className;
    if (!(c in seen)) {
      var style = getComputedStyle(spans[i]);
      seen[c] = {count: 0, color: style.color, background: style.backgroundColor};
      order.push(c);
    }
    seen[c].count++;
  }
  var lines = [];
  for (var k = 0; k < order.length; ++k) {
    var s = seen[order[k]];
    lines.push('probe ' + order[k] + ' ' + s.count + ' ' + s.color.replace(/ /g, '') + ' ' +
               s.background.replace(/ /g, ''));
  }
  var block = document.querySelector('pre.formula');
  lines.push('block ' + getComputedStyle(block).backgroundColor.replace(/ /g, ''));
  var r = block.getBoundingClientRect();
  lines.push('rect ' + Math.ceil(r.left) + ' ' + Math.ceil(r.top) + ' ' + Math.floor(r.width) + ' ' +
             Math.floor(r.height));
  var out = document.createElement('pre');
  out.textContent = '\n' + lines.join('\n') + '\n';
  document.body.appendChild(out);
})();
