// SPDX-License-Identifier: MIT
// Describing the token under the cursor.
#include "lsp/hover.h"

#include <algorithm>

#include "lsp/names.h"
#include "lsp/statements.h"
#include "common/words.h"

namespace formulalex::lsp {

namespace {

// Finds the token at the cursor and builds one line of text for it by its code, then returns that
// with the token's range. For names and keywords the document's own definitions come first, then
// the keyword lists, then a general description. Other tokens get a fixed description or no hover
// at all.
bool InList(const std::string &list, const std::string &word) {
    const std::vector<std::string> words = common::KeywordWords(list);
    return std::find(words.begin(), words.end(), word) != words.end();
}

}  // namespace

MarkupKind HoverFormat(const json &content_format) {
    if (content_format.is_array())
        for (const json &f : content_format) {
            // The client's order decides, so the first known format returns at once and unknown
            // ones are passed over.
            if (f == "plaintext") return MarkupKind::kPlainText;
            if (f == "markdown") return MarkupKind::kMarkdown;
        }
    return MarkupKind::kMarkdown;
}

json HoverAt(const Document &document, PositionEncoding encoding, std::size_t at,
             MarkupKind format) {
    const bool markdown = format == MarkupKind::kMarkdown;
    // Words quoted as code in Markdown, as they are in plain text.
    const auto code = [&](const std::string &word) { return markdown ? "`" + word + "`" : word; };
    const std::optional<common::Token> under = TokenAt(document, at);
    if (!under) return nullptr;
    const common::Token t = *under;
    const std::string text = document.TextOf(t.offset, t.length);
    std::string value;
    switch (t.code) {
    case TOKEN_NAME:
    case TOKEN_KEYWORD1:
    case TOKEN_KEYWORD2: {
        const std::string word = common::UpperCase(text);
        Positions positions(document, encoding);
        // Names are compared in upper case, and the first match in the list wins. Its line is
        // counted from 0, so 1 is added for the reader.
        for (const Definition &d : FindDefinitions(document)) {
            if (common::UpperCase(d.name) != word) continue;
            value = code(d.name) + ": " +
                    (d.output ? "output line (" + code(":") : "variable (" + code(":=")) +
                    ") defined at line " + std::to_string(positions.AtByte(d.name_start).line + 1);
            break;
        }
        // A word may be both defined and listed, or be in both lists; each further fact is joined
        // with "; ". Only the first one carries the word itself in front.
        for (int set = 0; set < 2; ++set)
            if (InList(document.Settings().scan.keywords[set], word))
                value += (value.empty() ? code(word) + ": " : "; ") + "keyword list " +
                         std::to_string(set + 1) + " (formulalex.keywords" +
                         std::to_string(set + 1) + ")";
        // Reached with an empty value when the word is neither defined nor listed: a keyword token
        // falls back to its description, a plain name to the message below.
        if (value.empty() && t.code != TOKEN_NAME)
            value = code(text) + ": " + formulalex_token_row(t.code)->description;
        if (value.empty())
            value = code(text) + ": a name defined nowhere in this document and in no keyword list";
        break;
    }
    case TOKEN_COLOR:
    case TOKEN_RGB_COLOR:
    case TOKEN_LINE_THICK:
    case TOKEN_DRAW_STYLE:
        value = code(text) + ": " + formulalex_token_row(t.code)->description;
        // Skips the five letters of COLOR, so COLOR00FF80 shows 00FF80; substr would throw on a
        // text shorter than five.
        if (t.code == TOKEN_RGB_COLOR) value += " (hex digits " + text.substr(5) + ")";
        break;
    default: return nullptr;
    }
    return {{"contents", {{"kind", markdown ? "markdown" : "plaintext"}, {"value", value}}},
            {"range", Positions(document, encoding).RangeOf(t.offset, t.length)}};
}

}  // namespace formulalex::lsp
