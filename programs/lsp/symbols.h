// SPDX-License-Identifier: MIT
// Document symbols: the statements that define names, in document order:
// NAME:= as SymbolKind Variable, NAME: (an output line) as SymbolKind
// Function.
#ifndef FORMULALEX_LSP_SYMBOLS_H
#define FORMULALEX_LSP_SYMBOLS_H

#include "lsp/protocol.h"

namespace formulalex::lsp {

constexpr int kSymbolFunction = 12, kSymbolVariable = 13;

// The protocol's DocumentSymbol[] of the document.
json DocumentSymbols(const Document &document, PositionEncoding encoding);

}  // namespace formulalex::lsp

#endif
