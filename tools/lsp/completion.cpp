// SPDX-License-Identifier: MIT
// Completing names by prefix.
#include "completion.h"

#include <set>

#include "settings.h"
#include "statements.h"

namespace lsp {

namespace {

// Lists the names that can complete the one before the cursor. NameStart walks back over name
// bytes, and Completions takes what lies between there and the cursor as the prefix to match.
// Bytes from 0x80 up count as name bytes, so a multi-byte character does not end the walk.
bool NameByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
}

}  // namespace

// In "X:=MA" with `at` 5 the walk stops at 3, after the equals sign. With no name byte before the
// cursor it returns `at`, which makes an empty prefix that every name matches.
std::size_t NameStart(const std::string &text, std::size_t at) {
    while (at > 0 && NameByte(static_cast<unsigned char>(text[at - 1]))) --at;
    return at;
}

json Completions(const Document &document, std::size_t at) {
    const std::string &text = document.Text();
    const std::string prefix = UpperCase(text.substr(NameStart(text, at), at - NameStart(text, at)));
    json items = json::array();
    std::set<std::string> offered;
    // Names are compared and remembered in upper case, so the first spelling offered wins: a
    // defined "ma1" keeps a keyword "MA1" out. The definitions therefore have to be offered before
    // the keyword lists.
    const auto offer = [&](const std::string &name, int kind, const char *detail) {
        if (UpperCase(name).compare(0, prefix.size(), prefix) != 0 || !offered.insert(UpperCase(name)).second) return;
        items.push_back({{"label", name}, {"kind", kind}, {"detail", detail}});
    };
    for (const Definition &d : FindDefinitions(document))
        offer(d.name, d.output ? kItemField : kItemVariable, d.output ? "output line" : "variable");
    for (const std::string &word : KeywordWords(document.Settings().scan.keywords[0]))
        offer(word, kItemFunction, "keyword list 1");
    for (const std::string &word : KeywordWords(document.Settings().scan.keywords[1]))
        offer(word, kItemKeyword, "keyword list 2");
    return items;
}

}  // namespace lsp
