// SPDX-License-Identifier: MIT
// Tokens as plain (offset, length, code) rows: those a TokenStore holds,
// and those a scan of the whole text gives, cut after each line feed.
#ifndef FORMULALEX_TESTS_LSP_REFERENCE_TOKENS_H
#define FORMULALEX_TESTS_LSP_REFERENCE_TOKENS_H

#include <cstddef>
#include <string>
#include <vector>

#include "common/scan.h"
#include "lsp/token_store.h"

namespace common = formulalex::common;
namespace lsp = formulalex::lsp;

namespace testing_lsp {

using Pieces = std::vector<std::vector<std::size_t>>;

// A token store with the index of lines it scans by, kept through the
// same edits, as a document keeps the two.
struct IndexedStore : lsp::TokenStore {
    lsp::LineIndex lines;
    void ScanAll(const std::string &bytes, common::Scanner &scanner) {
        lines.Build(bytes);
        lsp::TokenStore::ScanAll(bytes, lines, scanner);
    }
    void Update(const std::string &bytes, std::size_t from, std::size_t removed, std::size_t added,
                common::Scanner &scanner) {
        lines.Update(bytes, from, removed, added);
        lsp::TokenStore::Update(bytes, lines, from, removed, added, scanner);
    }
};

inline Pieces PiecesOf(const lsp::TokenStore &scanned) {
    Pieces out;
    for (std::size_t i = 0; i < scanned.Count(); ++i) {
        const common::Token t = scanned.At(i);
        out.push_back({t.offset, t.length, static_cast<std::size_t>(t.code)});
    }
    return out;
}

// The library's tokens of the whole text, cut after each line feed.
inline Pieces ScanFromTop(const std::string &bytes, const common::ScanSettings &settings) {
    Pieces out;
    std::string failure;
    common::Scan(
        bytes, settings,
        [&](const common::Token &t) {
            std::size_t at = t.offset;
            for (std::size_t i = t.offset; i < t.offset + t.length; ++i)
                if (bytes[i] == '\n' && i + 1 < t.offset + t.length)
                    out.push_back({at, i + 1 - at, static_cast<std::size_t>(t.code)}), at = i + 1;
            out.push_back({at, t.offset + t.length - at, static_cast<std::size_t>(t.code)});
        },
        failure);
    return out;
}

}  // namespace testing_lsp

#endif
