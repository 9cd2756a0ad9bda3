// SPDX-License-Identifier: MIT
// Finding the statements that define names.
#include "lsp/statements.h"

#include <string_view>

namespace formulalex::lsp {

namespace {

bool Blank(int code) {
    return code == TOKEN_SPACE || code == TOKEN_NEWLINE || code == TOKEN_COMMENT ||
           code == TOKEN_COMMENT_END;
}

}  // namespace

std::vector<Definition> FindDefinitions(const Document &document) {
    std::vector<Definition> found;
    const std::string &bytes = document.Bytes();
    bool statement_start = true;
    Definition *open = nullptr;  // the definition whose statement has not ended
    common::Token name{};        // the last token not blank; `named`: a name that may be defined
    bool named = false;
    for (const common::Token &t : document.Tokens()) {
        if (Blank(t.code)) continue;
        const std::string_view text = std::string_view(bytes).substr(t.offset, t.length);
        if (named && t.code == TOKEN_OPERATOR && (text == ":=" || text == ":")) {
            found.push_back({document.TextOf(name.offset, name.length), text == ":", name.offset,
                             name.offset + name.length, name.offset, t.offset + t.length});
            open = &found.back();
        }
        const bool name_like = t.code == TOKEN_NAME || t.code == TOKEN_KEYWORD1 ||
                               (t.code == TOKEN_KEYWORD2 && text[0] != '$' && text[0] != '#');
        named = statement_start && name_like, name = t;
        // A string left open ends at its line feed, and so, taken as a
        // mistake, does its statement: the next line starts another.
        statement_start = (t.code == TOKEN_OPERATOR && text == ";") || t.code == TOKEN_STRING_EOL;
        if (open != nullptr) open->end = t.offset + t.length;
        if (statement_start) open = nullptr;
    }
    return found;
}

}  // namespace formulalex::lsp
