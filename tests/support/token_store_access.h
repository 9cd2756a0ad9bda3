// SPDX-License-Identifier: MIT
// What the tests and benchmarks read inside the language server's store of
// tokens: how far its last scan went, which shows that an edit is scanned
// again only where it can change tokens.
#ifndef FORMULALEX_TESTS_SUPPORT_TOKEN_STORE_ACCESS_H
#define FORMULALEX_TESTS_SUPPORT_TOKEN_STORE_ACCESS_H

#include <cstddef>

#include "lsp/token_store.h"

namespace formulalex::lsp {

struct TokenStoreAccess {
    // Bytes scanned again by the last ScanAll or Update.
    static std::size_t LastScanned(const TokenStore &text) { return text.last_scanned_; }
};

}  // namespace formulalex::lsp

#endif
