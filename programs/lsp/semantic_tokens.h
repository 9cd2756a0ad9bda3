// SPDX-License-Identifier: MIT
// Semantic tokens: one per library token, blanks and line feeds left out,
// typed by the semantic-token columns of the library's style table.
#ifndef FORMULALEX_LSP_SEMANTIC_TOKENS_H
#define FORMULALEX_LSP_SEMANTIC_TOKENS_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "lsp/protocol.h"

namespace formulalex::lsp {

// The legend: {tokenTypes, tokenModifiers}, the style table's types and
// modifiers in code order of first appearance.
json SemanticLegend();

// Called now and then by a long piece of work; it throws to stop the work.
using Checkpoint = std::function<void()>;

// The encoded tokens of the document that end after text offset `from`
// and start before `to`, packed as varints (varints.h): five numbers a
// token, a byte or two each.  Unless `multiline`, a token that spans lines
// is cut into one token per line.  The work is linear in the tokens of the
// range (and logarithmic in what comes before them); `check` is called
// each time it has gone on 64 KiB of the document, and `walked`, when
// given, is set to the characters that finding the positions walked over.
std::string SemanticData(const Document &document, PositionEncoding encoding, bool multiline,
                         std::size_t from, std::size_t to, const Checkpoint &check = nullptr,
                         std::size_t *walked = nullptr);

// The one edit that turns the numbers of `before` into those of `after`
// (both packed): the numbers both begin with are kept, and then, of what
// is left of each, the numbers both end with.
struct SemanticEdit {
    std::size_t start = 0;         // the numbers kept at the front
    std::size_t delete_count = 0;  // the numbers of `before` replaced
    std::size_t from = 0, to = 0;  // the bytes of `after` that hold the numbers put in their place
};
SemanticEdit EditBetween(const std::string &before, const std::string &after);

}  // namespace formulalex::lsp

#endif
