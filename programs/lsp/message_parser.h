// SPDX-License-Identifier: MIT
// Parsing a message body as JSON, within bounds: arrays and objects nested
// at most kMostDepth deep and at most kMostValues values in all.  A body
// past either bound is refused whole, as it is read, before anything is
// built from the rest of it: nothing later copies or walks a value deeper
// than that, and a body of small values ("[],[],...") cannot need many
// times its size.  A document's text is one value, however long.
#ifndef FORMULALEX_LSP_MESSAGE_PARSER_H
#define FORMULALEX_LSP_MESSAGE_PARSER_H

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace formulalex::lsp {

constexpr int kMostDepth = 256;
constexpr std::size_t kMostValues = 200000;

// The value of `body`; when it is not JSON or is past a bound, a discarded
// value and `why` says which.  The work is linear in the body's size:
// `events`, when given, is set to the parser's events (a value, a key, the
// start or end of an object or array), at most one per byte.
nlohmann::json ParseMessage(const std::string &body, std::string &why,
                            std::size_t *events = nullptr);

}  // namespace formulalex::lsp

#endif
