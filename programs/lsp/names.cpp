// SPDX-License-Identifier: MIT
// Finding a name's occurrences.
#include "lsp/names.h"

#include <set>

#include "lsp/statements.h"
#include "common/words.h"

namespace formulalex::lsp {

std::optional<common::Token> TokenAt(const Document &document, std::size_t at) {
    const TokenStore &tokens = document.Tokens();
    if (tokens.Count() == 0) return std::nullopt;
    const std::size_t byte = document.ByteOffset(at);
    std::size_t index = tokens.IndexAt(byte);
    // Past the last token, as with the cursor at the end of the text, the last one is taken.
    if (index == tokens.Count()) --index;
    // At the end of a name, the name before the cursor.
    if (index > 0 && tokens.At(index).offset == byte && IsNameToken(document, tokens.At(index - 1)))
        --index;
    return tokens.At(index);
}

std::optional<common::Token> NameAt(const Document &document, std::size_t at) {
    const std::optional<common::Token> t = TokenAt(document, at);
    if (t && IsNameToken(document, *t)) return t;
    return std::nullopt;
}

bool IsNameToken(const Document &document, const common::Token &token) {
    if (token.code == TOKEN_NAME || token.code == TOKEN_KEYWORD1) return true;
    // TOKEN_KEYWORD2 also covers the marks, so the first byte tells them from words.
    const char first = document.Bytes()[token.offset];
    return token.code == TOKEN_KEYWORD2 && first != '$' && first != '#';
}

std::string NameKey(const Document &document, const common::Token &token) {
    return common::UpperCase(document.Bytes().substr(token.offset, token.length));
}

std::vector<Occurrence> Occurrences(const Document &document, const std::string &key) {
    std::set<std::size_t> defined;
    // Definitions are matched to tokens by the byte offset where the name starts.
    for (const Definition &d : FindDefinitions(document)) defined.insert(d.name_start);
    const std::string &bytes = document.Bytes();
    std::vector<Occurrence> found;
    for (const common::Token &t : document.Tokens()) {
        // Upper-casing ASCII keeps the length, so tokens of another length are passed over before
        // their text is copied. `key` must already be in NameKey's form: a key with lower-case
        // letters would match nothing.
        if (t.length != key.size() || !IsNameToken(document, t)) continue;
        if (common::UpperCase(bytes.substr(t.offset, t.length)) == key)
            found.push_back({t, defined.count(t.offset) > 0});
    }
    return found;
}

}  // namespace formulalex::lsp
