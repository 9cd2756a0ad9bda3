// SPDX-License-Identifier: MIT
// Document highlights: the places of the name under the cursor, its
// definitions marked as written, its uses as read.
#ifndef FORMULALEX_LSP_HIGHLIGHTS_H
#define FORMULALEX_LSP_HIGHLIGHTS_H

#include "lsp/protocol.h"

namespace formulalex::lsp {

// DocumentHighlightKind.
constexpr int kHighlightRead = 2, kHighlightWrite = 3;

// The most highlights of one answer.  An editor converts each range to a
// place of its buffer: eglot 1.9 walks from the buffer's start for each
// one, and over a large file a thousand ranges froze Emacs for seconds.
constexpr std::size_t kMostHighlights = 20;

// The protocol's DocumentHighlight[] of the name at text offset `at`: its
// places in document order, at most `most` of them, those around the
// cursor's own (as many before it as after it where there are).  Null when
// the cursor is on no name the document can define: none for a word of a
// keyword list or DRAWTEXT (the fixed words are no names).
json HighlightsAt(const Document &document, PositionEncoding encoding, std::size_t at,
                  std::size_t most = kMostHighlights);

}  // namespace formulalex::lsp

#endif
