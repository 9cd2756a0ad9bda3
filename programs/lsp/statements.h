// SPDX-License-Identifier: MIT
// The statements of a formula that define a name: NAME:=... (a variable)
// and NAME:... (an output line), in document order.  A statement ends at
// its ';', or at the line feed that ends a string left open.
#ifndef FORMULALEX_LSP_STATEMENTS_H
#define FORMULALEX_LSP_STATEMENTS_H

#include <cstddef>
#include <string>
#include <vector>

#include "lsp/document.h"

namespace formulalex::lsp {

struct Definition {
    std::string name;        // as written (UTF-8)
    bool output;             // NAME: rather than NAME:=
    std::size_t name_start;  // byte offsets
    std::size_t name_end;
    std::size_t start;  // the statement, through its ';' when it has one
    std::size_t end;
};

std::vector<Definition> FindDefinitions(const Document &document);

}  // namespace formulalex::lsp

#endif
