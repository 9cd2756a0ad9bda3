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

// The name at `at` that can be renamed, with its places; none, with the
// reason in `refusal`.
std::optional<common::Token> Renamable(const Document &document, std::size_t at,
                                       std::vector<Occurrence> &places, std::string &refusal) {
    const std::optional<common::Token> t = TokenAt(document, at);
    const std::string text = t ? document.TextOf(t->offset, t->length) : std::string();
    const std::string key = t ? NameKey(document, *t) : std::string();
    // Fixed words are tested before the keyword lists because TOKEN_KEYWORD2 alone does not settle
    // the matter: the table of fixed words has to be asked too, or such a word could be reported
    // as one of list 2.
    const bool fixed =
        t && (t->code == TOKEN_COLOR || t->code == TOKEN_RGB_COLOR || t->code == TOKEN_LINE_THICK ||
              t->code == TOKEN_DRAW_STYLE || (t->code == TOKEN_KEYWORD2 && IsFixedWord(key)));
    if (fixed) refusal = text + " is a fixed word of the formula language";
    else if (t && (t->code == TOKEN_KEYWORD1 || t->code == TOKEN_KEYWORD2) &&
             IsNameToken(document, *t))
        refusal = text + " is a word of keyword list " + (t->code == TOKEN_KEYWORD1 ? "1" : "2");
    else if (!t || t->code != TOKEN_NAME) refusal = "no name at the cursor";
    // A refusal still empty here means the token is a plain name. Nothing above clears the string,
    // so the caller has to pass it in empty.
    if (!refusal.empty()) return std::nullopt;
    places = Occurrences(document, key);
    // One definition among the places is enough. On this refusal `places` is already filled, so it
    // counts only when a token is returned.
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
    const ScannedText &tokens = alone.Tokens();
    const std::string quoted = "\"" + new_name + "\"";
    // An empty new name scans to no token and is refused here, before At(0) is read. The length
    // test then makes the one token cover the whole text.
    if (tokens.Count() != 1 || tokens.At(0).length != alone.Bytes().size())
        return quoted + " is not one name";
    const common::Token t = tokens.At(0);
    if (t.code != TOKEN_NAME)
        return quoted + " is not a name: it reads as " + formulalex_token_row(t.code)->description;
    // A new name with the old name's key is let through although that key occurs in the document,
    // so a rename may change just the spelling where both spellings share a key.
    const std::string key = NameKey(alone, t);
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
