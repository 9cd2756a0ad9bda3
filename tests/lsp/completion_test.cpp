// SPDX-License-Identifier: MIT
// Completion: what is offered at a cursor (after operators, in any case,
// the scanner's fixed words, nothing in comments and strings), with each
// item's kind, detail and the edit that replaces the name typed; and the
// fixed words offered are the scanner's own.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "lsp/fixed_words.h"
#include "formulalex.h"
#include "test_client.h"

namespace lsp = formulalex::lsp;

namespace {

using lsp::json;
using testing_lsp::Client;

// Open and the completion request both use this URI, so the answer is about the text just opened.
const char *const kUri = "file:///complete.fml";

// The labels offered at the end of `text` (or at `line`:`character`).
json CompletionAt(const std::string &text, std::size_t line, std::size_t character) {
    // The expected labels rest on these two short lists: "ma" finds MA and MAX because both stand
    // in the first one, and the index in `keywords` plus one is the number shown in an item's
    // detail.
    lsp::DocumentSettings settings;
    settings.scan.keywords[0] = "MA MAX CLOSE";
    settings.scan.keywords[1] = "STICKLINE";
    // A client that knows every kind of CompletionItemKind (client_options_test.cpp
    // has one that lists none).
    json kinds = json::array();
    // The items expected below use kinds up to 21, so the client has to declare them for the
    // server to send them as they are.
    for (int kind = 1; kind <= 25; ++kind) kinds.push_back(kind);
    // Each call starts a new client, so names defined in one case cannot turn up in another. With
    // utf-16 as the only encoding listed, `character` counts UTF-16 units, not bytes.
    Client client(settings, {{"general", {{"positionEncodings", {"utf-16"}}}},
                             {"textDocument",
                              {{"completion", {{"completionItemKind", {{"valueSet", kinds}}}}}}}});
    client.Open(kUri, text);
    return client.Request("textDocument/completion",
                          {{"textDocument", {{"uri", kUri}}},
                           {"position", {{"line", line}, {"character", character}}}});
}

// Keeps the order of the answer, so comparing the result checks the order of the items too. An
// answer without "items" throws rather than passing as an empty list.
std::vector<std::string> Labels(const json &answer) {
    std::vector<std::string> labels;
    for (const json &item : answer.at("items"))
        labels.push_back(item.at("label").get<std::string>());
    return labels;
}

TEST(Completion, OffersWhatBeginsWithTheNameBeforeTheCursor) {
    // Lines and characters count from 0 and the cursor stands after the last character typed:
    // "A:=ma" has five characters, so its cursor is 0, 5. An empty label list means that nothing
    // at all may be offered there. Of two definitions that differ only in case, the first
    // spelling, Ma5, is the one expected.
    const struct {
        const char *name, *text;
        std::size_t line, character;
        std::vector<std::string> labels;
    } cases[] = {
        {"after :=, lower case", "A:=ma", 0, 5, {"MA", "MAX"}},
        {"after +", "A:=1+cl", 0, 7, {"CLOSE"}},
        {"after >, fixed words",
         "A:=C>colorl",
         0,
         11,
         {"COLORLIGRAY", "COLORLIBLUE", "COLORLIGREEN", "COLORLICYAN", "COLORLIRED",
          "COLORLIMAGENTA"}},
        {"after (", "X:STICKLINE(C>O,dr", 0, 18, {"DRAWTEXT"}},
        {"drawing styles", "X:C,VOL", 0, 7, {"VOLSTICK"}},
        {"line thicknesses",
         "X:C,LINETH",
         0,
         10,
         {"LINETHICK1", "LINETHICK2", "LINETHICK3", "LINETHICK4", "LINETHICK5", "LINETHICK6",
          "LINETHICK7", "LINETHICK8", "LINETHICK9"}},
        {"keyword list 2", "sti", 0, 3, {"STICKLINE", "STICK"}},
        {"defined names, any case, once", "Ma5:=1;\nMA5:=2;\nX:=ma5", 2, 6, {"Ma5"}},
        {"in a brace comment", "A:=1; { ma", 0, 10, {}},
        {"right after the brace", "A:=1; {", 0, 7, {}},
        {"in a comment over lines", "{ ma\nma", 1, 2, {}},
        {"in a line comment", "A:=1; // ma", 0, 11, {}},
        {"in a string", "DRAWTEXT(C,L,'ma", 0, 16, {}},
        {"after a closed comment", "{x}ma", 0, 5, {"MA", "MAX"}},
        {"after a closed string", "X:'a',ma", 0, 8, {"MA", "MAX"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Labels(CompletionAt(c.text, c.line, c.character)), c.labels);
    }
}

// Each item: its kind, its detail, the edit of the name typed, and a
// filter text in the case typed.
TEST(Completion, ItemsCarryKindDetailAndTheirEdit) {
    // Two Chinese characters name the variable and only the first is typed on the last line. The
    // cursor is at 4, three ASCII characters and one UTF-16 unit; counted in bytes it would be 6.
    const json answer = CompletionAt("\xE7\x9F\xAD\xE6\x9C\x9F:=1;\nOUT:1;\nA:=\xE7\x9F\xAD", 2, 4);
    // Stops the test here when the count is wrong, since indexing a missing element of a const
    // array is undefined.
    ASSERT_EQ(answer.at("items").size(), 1u);
    const json item = answer["items"][0];
    EXPECT_EQ(item["label"], "\xE7\x9F\xAD\xE6\x9C\x9F");
    EXPECT_EQ(item["kind"], 6);
    EXPECT_EQ(item["detail"], "variable, defined at line 1");
    EXPECT_EQ(item["textEdit"], json::parse(R"({"range":{"start":{"line":2,"character":3},
        "end":{"line":2,"character":4}},"newText":"短期"})"));
    EXPECT_FALSE(item.contains("filterText"));

    // A null `filter` means the item must have no filterText. The rows typed in lower case expect
    // the whole label in lower case; those that begin with a capital, "Ma" included, expect none.
    const struct {
        const char *typed, *label;
        int kind;
        const char *detail, *filter;
    } cases[] = {
        {"ou", "OUT", 5, "output line, defined at line 2", "out"},
        {"Ma", "MA", 3, "keyword list 1", nullptr},
        {"stickl", "STICKLINE", 14, "keyword list 2", "stickline"},
        {"COLORRE", "COLORRED", 16, "colour", nullptr},
        {"nodr", "NODRAW", 21, "drawing style", "nodraw"},
        {"LINETHICK3", "LINETHICK3", 21, "line thickness", nullptr},
        {"drawt", "DRAWTEXT", 3, "drawing function", "drawtext"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string text = std::string("A:=1;\nOUT:1;\nX:=") + c.typed;
        // The typed name starts after the three characters of "X:=", so "stickl" puts the cursor
        // at 3 + 6 = 9. Counting bytes works because every name typed here is ASCII.
        const json items = CompletionAt(text, 2, 3 + std::strlen(c.typed)).at("items");
        // Only the first item is compared, so a row holds even if longer matches follow, as MAX
        // does after MA.
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items[0]["label"], c.label);
        EXPECT_EQ(items[0]["kind"], c.kind);
        EXPECT_EQ(items[0]["detail"], c.detail);
        EXPECT_EQ(items[0]["textEdit"]["range"]["start"],
                  json::parse(R"({"line":2,"character":3})"));
        EXPECT_EQ(items[0]["textEdit"]["newText"], c.label);
        if (c.filter) EXPECT_EQ(items[0]["filterText"], c.filter);
        else EXPECT_FALSE(items[0].contains("filterText"));
    }
}

// Every fixed word offered scans, alone, to its token code through the
// library's public API.
TEST(FixedWords, EachScansToItsCode) {
    for (const lsp::FixedWord &w : lsp::FixedWords()) {
        SCOPED_TRACE(w.word);
        formulalex_scanner *s = formulalex_create();
        formulalex_set_text(s, w.word.data(), w.word.size());
        std::size_t offset, length;
        EXPECT_EQ(formulalex_next(s, &offset, &length), w.code);
        // The word must be one whole token; a match of just its beginning would fail here.
        EXPECT_EQ(length, w.word.size());
        EXPECT_EQ(formulalex_next(s, &offset, &length), TOKEN_END);
        // The checks above are EXPECTs, so a mismatch still reaches this call and the scanner is
        // freed.
        formulalex_destroy(s);
    }
}

// The scanner's rule table lists no fixed word that completion leaves out.
TEST(FixedWords, HoldEveryFixedWordOfTheRuleTable) {
    std::ifstream rules(FORMULALEX_RULES_FILE);
    ASSERT_TRUE(rules) << FORMULALEX_RULES_FILE;
    std::map<std::string, int> codes;
    // The rules give tokens by name and FixedWords by code; this map joins the two.
    for (const struct formulalex_token_info &info : formulalex_tokens) codes[info.name] = info.code;
    // Group 1 is the quoted word, group 2 an optional [1-9] after it, group 3 the token name. The
    // raw string needs its `re` delimiter because the pattern itself contains a parenthesis
    // followed by a quote.
    const std::regex word(R"re(^"([A-Z0-9]+)"(\[1-9\])?\s+\{ return (TOKEN_\w+); \})re");
    std::set<std::pair<std::string, int>> in_rules, offered;
    std::smatch m;
    for (std::string line; std::getline(rules, line);) {
        if (!std::regex_search(line, m, word)) continue;
        // A rule with the digit class stands for nine words, the quoted text followed by 1 to 9,
        // each with the same code.
        if (m[2].matched)
            for (char digit = '1'; digit <= '9'; ++digit)
                in_rules.insert({m[1].str() + digit, codes.at(m[3])});
        else in_rules.insert({m[1], codes.at(m[3])});
    }
    for (const lsp::FixedWord &w : lsp::FixedWords()) offered.insert({w.word, w.code});
    // Guards against a pattern that no longer fits the table and so collects next to nothing.
    EXPECT_GT(in_rules.size(), 30u);
    // Equality works both ways: a word offered without a rule fails as well, and so does one with
    // a different code.
    EXPECT_EQ(offered, in_rules);
}

}  // namespace
