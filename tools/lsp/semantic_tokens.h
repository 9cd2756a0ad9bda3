// SPDX-License-Identifier: MIT
// Semantic tokens: one per library token, blanks and line feeds left out,
// typed from the token table through a table of standard token types.
#ifndef FORMULALEX_LSP_SEMANTIC_TOKENS_H
#define FORMULALEX_LSP_SEMANTIC_TOKENS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "protocol.h"

namespace lsp {

// The legend: {tokenTypes, tokenModifiers}.
json SemanticLegend();

// The encoded tokens of the document that end after text offset `from`
// and start before `to`.  Unless `multiline`, a token that spans lines is
// cut into one token per line.
std::vector<std::uint32_t> SemanticData(const Document &document, PositionEncoding encoding, bool multiline,
                                        std::size_t from, std::size_t to);

// The encoded tokens in a compact form, to keep between requests for the
// edits of the next one: each number as a base-128 varint, a byte or two
// where a vector holds four.
std::string PackSemanticData(const std::vector<std::uint32_t> &data);
std::vector<std::uint32_t> UnpackSemanticData(const std::string &packed);

// The one edit that turns `before` into `after` ({start, deleteCount, data}).
json SemanticEdit(const std::vector<std::uint32_t> &before, const std::vector<std::uint32_t> &after);

}  // namespace lsp

#endif
