// SPDX-License-Identifier: MIT
// Completing names by prefix.
#include "lsp/completion.h"

#include <set>

#include "lsp/fixed_words.h"
#include "lsp/statements.h"
#include "common/words.h"

namespace formulalex::lsp {

namespace {

// Builds the completion list for a cursor offset: it steps back to where the typed name begins,
// then offers definitions, keyword-list words and fixed words that start with it. All three loops
// go through one lambda, which compares upper-cased forms and drops repeats. Their order therefore
// matters: a name that is both defined in the document and listed as a keyword appears once, as
// the definition.
bool NameByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c >= 0x80;
}

// True when text offset `at` is inside a comment or a string: after a
// byte of one, its closing brace or quote excepted.
bool InCommentOrString(const Document &document, std::size_t at) {
    const std::size_t byte = document.ByteOffset(at);
    // At byte 0 there is nothing before the cursor, and byte - 1 would wrap round.
    if (byte == 0 || document.Tokens().Count() == 0) return false;
    const int code = document.Tokens().At(document.Tokens().IndexAt(byte - 1)).code;
    return code == TOKEN_COMMENT || code == TOKEN_STRING;
}

struct FixedKind {
    int code, kind;
    const char *detail;
};
constexpr FixedKind kFixedKinds[] = {
    {TOKEN_KEYWORD2, kItemFunction, "drawing function"},
    {TOKEN_COLOR, kItemColor, "colour"},
    {TOKEN_DRAW_STYLE, kItemConstant, "drawing style"},
    {TOKEN_LINE_THICK, kItemConstant, "line thickness"},
};

// A code without a row gets the first row, so the reference returned is always valid.
const FixedKind &KindOf(int code) {
    for (const FixedKind &k : kFixedKinds)
        if (k.code == code) return k;
    return kFixedKinds[0];
}

}  // namespace

// Returns `at` itself when no name byte stands before it. In AB:=CLO with the cursor at 7, it
// stops after the equals sign and returns 4.
std::size_t NameStart(const std::string &text, std::size_t at) {
    while (at > 0 && NameByte(static_cast<unsigned char>(text[at - 1]))) --at;
    return at;
}

json Completions(const Document &document, PositionEncoding encoding, std::size_t at,
                 const CompletionOptions &options) {
    json items = json::array();
    bool incomplete = false;
    const auto list = [&] {
        return json{{"isIncomplete", incomplete}, {"items", std::move(items)}};
    };
    if (InCommentOrString(document, at)) return list();
    const std::string &text = document.Text();
    const std::size_t start = NameStart(text, at);
    const std::string typed = text.substr(start, at - start), prefix = common::UpperCase(typed);
    // A client that filters in its own case finds the words in the case typed.
    const bool lower = common::LowerCase(typed) == typed && prefix != typed;
    Positions positions(document, encoding);
    const json range = RangeJson(positions.AtText(start), positions.AtText(at));
    std::set<std::string> offered;
    // Whether `name` is offered: it begins with what was typed and was not
    // offered before.  Once the list is full, a further one makes it
    // incomplete and nothing more is looked at.
    const auto wanted = [&](const std::string &name) {
        if (incomplete || name.size() < prefix.size()) return false;
        const std::string key = common::UpperCase(name);
        if (key.compare(0, prefix.size(), prefix) != 0 || offered.count(key) > 0) return false;
        if (items.size() >= options.most) {
            incomplete = true;
            return false;
        }
        offered.insert(key);
        return true;
    };
    const auto offer = [&](const std::string &name, int kind, const std::string &detail) {
        if (kind > kItemFirstVersionLast && !options.constant_kind) kind = kItemValue;
        json item = {{"label", name},
                     {"kind", kind},
                     {"detail", detail},
                     {"textEdit", {{"range", range}, {"newText", name}}}};
        if (lower) item["filterText"] = common::LowerCase(name);
        items.push_back(std::move(item));
    };
    Positions lines(document, encoding);
    for (const Definition &d : FindDefinitions(document)) {
        if (incomplete) return list();
        if (wanted(d.name))
            offer(d.name, d.output ? kItemField : kItemVariable,
                  std::string(d.output ? "output line" : "variable") + ", defined at line " +
                      std::to_string(lines.AtByte(d.name_start).line + 1));
    }
    for (int set = 0; set < 2; ++set)
        for (const std::string &word :
             common::KeywordWords(document.Settings().scan.keywords[set])) {
            if (incomplete) return list();
            if (wanted(word))
                offer(word, set == 0 ? kItemFunction : kItemKeyword,
                      "keyword list " + std::to_string(set + 1));
        }
    for (const FixedWord &w : FixedWords())
        if (wanted(w.word)) offer(w.word, KindOf(w.code).kind, KindOf(w.code).detail);
    return list();
}

}  // namespace formulalex::lsp
