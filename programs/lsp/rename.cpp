// SPDX-License-Identifier: MIT
// Renaming a defined name.
#include "lsp/rename.h"

#include <algorithm>

#include "lsp/fixed_words.h"
#include "lsp/names.h"

namespace formulalex::lsp {

namespace {

// The words are compared with `key` exactly, so the caller passes a NameKey and not the text as
// typed.
bool IsFixedWord(const std::string &key) {
    const std::vector<FixedWord> &words = FixedWords();
    return std::any_of(words.begin(), words.end(),
                       [&](const FixedWord &w) { return w.word == key; });
}

// A token's kind in the words of the library's token table, as a phrase
// to follow "is": "a name found in the first keyword list", "a colour
// word", "a malformed number, or a byte that begins no token".  Of a name
// (a word of a keyword list), what its row says of the others is left out
// (", DRAWTEXT, and the marks $ # ##"); an example (" such as COLORRED")
// too.
std::string KindPhrase(int code, bool name) {
    std::string d = formulalex_token_row(code)->description;
    if (name && d.find(", ") != std::string::npos) d.erase(d.find(", "));
    if (d.find(" such as ") != std::string::npos) d.erase(d.find(" such as "));
    if (d.size() > 1 && d[0] >= 'A' && d[0] <= 'Z' && d[1] >= 'a' && d[1] <= 'z')
        d[0] = static_cast<char>(d[0] - 'A' + 'a');
    const bool vowel = !d.empty() && std::string("aeiouAEIOU").find(d[0]) != std::string::npos;
    return (vowel ? "an " : "a ") + d;
}

const char kFixedWord[] = "a fixed word of the formula language";

bool IsFixed(const common::Token &t, const std::string &key) {
    return t.code == TOKEN_COLOR || t.code == TOKEN_RGB_COLOR || t.code == TOKEN_LINE_THICK ||
           t.code == TOKEN_DRAW_STYLE || (t.code == TOKEN_KEYWORD2 && IsFixedWord(key));
}

// The name at `at` that can be renamed, with its places; none, with the
// reason in `refusal`.
std::optional<common::Token> Renamable(const Document &document, std::size_t at,
                                       std::vector<Occurrence> &places, std::string &refusal) {
    const std::optional<common::Token> t = TokenAt(document, at);
    const std::string text = t ? document.TextOf(t->offset, t->length) : std::string();
    const std::string key = t ? NameKey(document, *t) : std::string();
    if (t && IsFixed(*t, key)) refusal = text + " is " + kFixedWord + " and cannot be renamed";
    else if (t && (t->code == TOKEN_KEYWORD1 || t->code == TOKEN_KEYWORD2) &&
             IsNameToken(document, *t))
        refusal = text + " is " + KindPhrase(t->code, true) + " and cannot be renamed";
    else if (!t || t->code != TOKEN_NAME) refusal = "no name at the cursor";
    if (!refusal.empty()) return std::nullopt;
    places = Occurrences(document, key);
    if (std::none_of(places.begin(), places.end(),
                     [](const Occurrence &o) { return o.definition; })) {
        refusal = text + " is defined nowhere in this document";
        return std::nullopt;
    }
    return t;
}

// Why `new_name` cannot be the name's new name (empty when it can): it must
// scan, with the document's settings, as one name and nothing else, and be
// no other name of the document.
std::string NewNameRefusal(const Document &document, const std::string &old_key,
                           const std::string &new_name) {
    const Document alone(new_name, document.Settings());
    const TokenStore &tokens = alone.Tokens();
    const std::string quoted = "\"" + new_name + "\"";
    if (tokens.Count() != 1 || tokens.At(0).length != alone.Bytes().size())
        return quoted + " is not one name";
    const common::Token t = tokens.At(0);
    const std::string key = NameKey(alone, t);
    if (t.code != TOKEN_NAME)
        return quoted + " cannot be the new name: it is " +
               (t.code == TOKEN_KEYWORD2 && IsFixedWord(key)
                    ? std::string(kFixedWord)  // DRAWTEXT, which no keyword list holds
                    : KindPhrase(t.code, IsNameToken(alone, t)));
    if (key != old_key && !Occurrences(document, key).empty())
        return new_name + " is already a name in this document";
    return std::string();
}

}  // namespace

json PrepareRename(const Document &document, PositionEncoding encoding, std::size_t at,
                   std::string &refusal) {
    std::vector<Occurrence> places;
    const std::optional<common::Token> t = Renamable(document, at, places, refusal);
    if (!t) return nullptr;
    return {{"range", Positions(document, encoding).RangeOf(t->offset, t->length)},
            {"placeholder", document.TextOf(t->offset, t->length)}};
}

json Rename(const Document &document, PositionEncoding encoding, const std::string &uri,
            std::size_t at, const std::string &new_name, std::string &refusal) {
    std::vector<Occurrence> places;
    const std::optional<common::Token> t = Renamable(document, at, places, refusal);
    if (!t) return nullptr;
    // The new name is looked at only once the old one is known to be renamable, so a refusal at
    // the cursor is reported first.
    refusal = NewNameRefusal(document, NameKey(document, *t), new_name);
    if (!refusal.empty()) return nullptr;
    json edits = json::array();
    Positions positions(document, encoding);
    // The ranges are all counted in the document as it stands before the edit, as a WorkspaceEdit
    // wants them, so a longer or shorter new name shifts none of them.
    for (const Occurrence &o : places)
        edits.push_back(
            {{"range", positions.RangeOf(o.token.offset, o.token.length)}, {"newText", new_name}});
    return {{"changes", {{uri, edits}}}};
}

}  // namespace formulalex::lsp
