// SPDX-License-Identifier: MIT
// Definition, references, document highlights and rename, as a client
// asks for them: names matched as the scanner matches them (ASCII letters
// in any case), comments and strings left out, and what rename refuses.
#include <gtest/gtest.h>

#include <utility>
#include <string>
#include <vector>

#include "test_client.h"

namespace lsp = formulalex::lsp;

namespace {

using lsp::json;
using testing_lsp::Client;

// Requests name the document by this URI, locations in the answers are compared with it, and the
// edits of a rename are looked up under it.
const char *const kUri = "file:///navigate.fml";

// Line 0 defines Ma5, line 1 the output line X; 短期 (two UTF-16 units,
// six UTF-8 bytes) on line 3.
const char *const kText =
    "Ma5:=MA(CLOSE,5);\n"
    "X:ma5+MA5*2,COLORRED;\n"
    "{ma5 in a comment} Y:=X+'ma5';DRAWTEXT(1,2,'a');\n"
    "\xE7\x9F\xAD\xE6\x9C\x9F:=1;Z:=\xE7\x9F\xAD\xE6\x9C\x9F+Q;\n";

// "line:start-end" of a range on one line.
std::string Span(const json &range) {
    return std::to_string(range["start"]["line"].get<int>()) + ":" +
           std::to_string(range["start"]["character"].get<int>()) + "-" +
           std::to_string(range["end"]["character"].get<int>());
}

// GoogleTest builds a new fixture for each TEST_F, so every test has its own client with the
// document just opened, and nothing done in one test reaches another.
class Navigation : public testing::Test {
protected:
    Navigation() : client_(Settings(), {{"general", {{"positionEncodings", {"utf-16"}}}}}) {
        client_.Open(kUri, kText);
    }
    // Static because it is called while client_ is being constructed. The tests of refused renames
    // depend on these lists: MA and CLOSE must be in the first, STICKLINE only in the second.
    static lsp::DocumentSettings Settings() {
        lsp::DocumentSettings settings;
        settings.scan.keywords[0] = "MA CLOSE";
        settings.scan.keywords[1] = "STICKLINE";
        return settings;
    }
    // Taken by value, so the caller's extra members, such as context or newName, are completed
    // with the document and position and returned as the request's parameters.
    json At(std::size_t line, std::size_t character, json more = json::object()) {
        more["textDocument"] = {{"uri", kUri}};
        more["position"] = {{"line", line}, {"character", character}};
        return more;
    }
    std::vector<std::string> Spans(const json &answer, const char *kind_key = nullptr) {
        std::vector<std::string> spans;
        // An answer of another kind, null included, becomes one string that equals no span, so the
        // caller's comparison fails and shows what came back.
        if (!answer.is_array()) return {"not a list: " + answer.dump()};
        for (const json &item : answer) {
            // References carry a URI and highlights do not, so it is checked only where present.
            if (item.contains("uri")) {
                EXPECT_EQ(item["uri"], kUri);
            }
            // With a kind key the member's JSON text is added after a slash, so a highlight of
            // kind 3 reads "0:0-3/3".
            spans.push_back(Span(item.at("range")) +
                            (kind_key ? "/" + item.at(kind_key).dump() : ""));
        }
        return spans;
    }
    Client client_;
};

TEST_F(Navigation, CapabilitiesAreAdvertised) {
    const json capabilities = client_.InitializeResult().at("capabilities");
    EXPECT_EQ(capabilities.at("definitionProvider"), true);
    EXPECT_EQ(capabilities.at("referencesProvider"), true);
    EXPECT_EQ(capabilities.at("documentHighlightProvider"), true);
    // This client says nothing of prepareRename (client_options_test.cpp
    // has one that does).
    EXPECT_EQ(capabilities.at("renameProvider"), true);
}

TEST_F(Navigation, DefinitionOfANameInAnyCase) {
    const struct {
        std::size_t line, character;
        const char *span;  // null: no definition
    } cases[] = {
        {1, 3, "0:0-3"},   // ma5
        {1, 5, "0:0-3"},   // right after ma5
        {1, 7, "0:0-3"},   // MA5
        {0, 1, "0:0-3"},   // the definition itself
        {2, 22, "1:0-1"},  // X, an output line
        {3, 10, "3:0-2"},  // 短期
        {0, 6, nullptr},   // MA, a keyword defined nowhere
        {2, 3, nullptr},   // in a comment
        {2, 26, nullptr},  // in a string
        {3, 12, nullptr},  // Q, defined nowhere
        {1, 12, nullptr},  // COLORRED
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + ":" + std::to_string(c.character));
        const json answer = client_.Request("textDocument/definition", At(c.line, c.character));
        if (c.span == nullptr) {
            EXPECT_TRUE(answer.is_null()) << answer;
        } else {
            // The default "" makes a missing URI fail the comparison instead of throwing.
            EXPECT_EQ(answer.value("uri", ""), kUri);
            EXPECT_EQ(Span(answer.at("range")), c.span);
        }
    }
}

TEST(NavigationRedefined, DefinitionInForceAtTheCursor) {
    // This client names no position encoding, which does not matter here: the text is ASCII, where
    // every encoding counts the same characters.
    Client client(lsp::DocumentSettings(), json::object());
    client.Open(kUri, "A:=1;A:=A+1;B:=A;");
    // The second A:= begins at character 5. The A at 8, on its right-hand side, still means the
    // first definition, since the new one is not yet in force there; the A at 15, in B's formula,
    // means the second. On a definition the cursor finds that definition itself.
    const struct {
        std::size_t character;
        const char *span;
    } cases[] = {{8, "0:0-1"}, {5, "0:5-6"}, {15, "0:5-6"}, {0, "0:0-1"}};
    for (const auto &c : cases) {
        const json answer = client.Request(
            "textDocument/definition", {{"textDocument", {{"uri", kUri}}},
                                        {"position", {{"line", 0}, {"character", c.character}}}});
        EXPECT_EQ(Span(answer.at("range")), c.span) << c.character;
    }
}

TEST_F(Navigation, ReferencesWithAndWithoutTheDeclaration) {
    EXPECT_EQ(Spans(client_.Request("textDocument/references",
                                    At(1, 3, {{"context", {{"includeDeclaration", true}}}}))),
              (std::vector<std::string>{"0:0-3", "1:2-5", "1:6-9"}));
    // The cursor stands on the declaration itself, which is left out all the same.
    EXPECT_EQ(Spans(client_.Request("textDocument/references",
                                    At(0, 0, {{"context", {{"includeDeclaration", false}}}}))),
              (std::vector<std::string>{"1:2-5", "1:6-9"}));
    EXPECT_EQ(Spans(client_.Request("textDocument/references",
                                    At(3, 0, {{"context", {{"includeDeclaration", true}}}}))),
              (std::vector<std::string>{"3:0-2", "3:9-11"}));
    // Inside a comment the answer must be an empty list and not null, which Spans would turn into
    // "not a list: null". A definition request at the same place gives null.
    EXPECT_EQ(Spans(client_.Request("textDocument/references",
                                    At(2, 3, {{"context", {{"includeDeclaration", true}}}}))),
              std::vector<std::string>{});
}

TEST_F(Navigation, HighlightsMarkTheDefinitionWritten) {
    // In the protocol kind 3 is a write and kind 2 a read, so the definition is marked 3 and both
    // uses 2.
    EXPECT_EQ(Spans(client_.Request("textDocument/documentHighlight", At(1, 7)), "kind"),
              (std::vector<std::string>{"0:0-3/3", "1:2-5/2", "1:6-9/2"}));
    EXPECT_EQ(Spans(client_.Request("textDocument/documentHighlight", At(1, 0)), "kind"),
              (std::vector<std::string>{"1:0-1/3", "2:22-23/2"}));
    // Nothing for a word of a keyword list (MA, CLOSE), a fixed word
    // (COLORRED, DRAWTEXT) or no name (an operator): they are everywhere
    // and defined nowhere.
    for (const auto &[line, character] :
         {std::pair<int, int>{0, 6}, {0, 9}, {1, 14}, {2, 32}, {1, 12}})
        EXPECT_TRUE(
            client_.Request("textDocument/documentHighlight", At(line, character)).is_null())
            << line << ":" << character;
}

TEST_F(Navigation, PrepareRenameRefusesWhatCannotBeRenamed) {
    const json ready = client_.Request("textDocument/prepareRename", At(1, 3));
    EXPECT_EQ(Span(ready.at("range")), "1:2-5");
    // The placeholder is the name as spelled at the cursor, not as in its definition, Ma5.
    EXPECT_EQ(ready.at("placeholder"), "ma5");
    const struct {
        std::size_t line, character;
        const char *reason;
    } refused[] = {
        {0, 6, "MA is a name found in the first keyword list and cannot be renamed"},
        {1, 14, "COLORRED is a fixed word of the formula language and cannot be renamed"},
        {2, 32, "DRAWTEXT is a fixed word of the formula language and cannot be renamed"},
        {3, 12, "Q is defined nowhere in this document"},
        {2, 3, "no name at the cursor"},
        {0, 15, "no name at the cursor"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.reason);
        // One set of parameters serves both methods, though only rename has a use for newName.
        // "Other" is a name the document does not hold, so the refusal comes from the place of the
        // cursor, and both methods must give the same reason.
        for (const char *method : {"textDocument/prepareRename", "textDocument/rename"}) {
            const json answer =
                client_.Answer(method, At(r.line, r.character, {{"newName", "Other"}}));
            // -32803 is the protocol's RequestFailed. The defaults 0 and "" make an answer without
            // an error fail the comparison instead of throwing.
            EXPECT_EQ(answer.value("/error/code"_json_pointer, 0), -32803) << method << answer;
            EXPECT_EQ(answer.value("/error/message"_json_pointer, ""), r.reason) << method;
        }
    }
}

TEST_F(Navigation, RenameGivesOneEditOfEveryPlace) {
    // The cursor is on MA5, yet the definition Ma5 and the use ma5 must change with it, all to the
    // new spelling.
    const json edit = client_.Request("textDocument/rename", At(1, 7, {{"newName", "Avg5"}}));
    // This must stop the test on failure: operator[] on a const json requires that the key exists.
    ASSERT_TRUE(edit.contains("changes")) << edit;
    ASSERT_EQ(edit["changes"].size(), 1u);
    std::vector<std::string> spans;
    for (const json &e : edit["changes"][kUri]) {
        EXPECT_EQ(e["newText"], "Avg5");
        spans.push_back(Span(e["range"]));
    }
    EXPECT_EQ(spans, (std::vector<std::string>{"0:0-3", "1:2-5", "1:6-9"}));
    // The same name respelled, and a Chinese name.
    EXPECT_EQ(
        client_.Request("textDocument/rename", At(1, 3, {{"newName", "MA5"}}))["changes"][kUri]
            .size(),
        3u);
    EXPECT_EQ(client_
                  .Request("textDocument/rename",
                           At(3, 1, {{"newName", "\xE7\x9F\xAD\xE7\xBA\xBF"}}))["changes"][kUri]
                  .size(),
              2u);
}

TEST_F(Navigation, RenameRefusesABadNewName) {
    const struct {
        const char *new_name, *reason;
    } cases[] = {
        {"5DAYS",
         "\"5DAYS\" cannot be the new name: it is a malformed number, or a byte that begins no "
         "token"},
        {"A B", "\"A B\" is not one name"},
        {"", "\"\" is not one name"},
        {"A;", "\"A;\" is not one name"},
        {"close", "\"close\" cannot be the new name: it is a name found in the first keyword list"},
        {"stickline",
         "\"stickline\" cannot be the new name: it is a name found only in the "
         "second keyword list"},
        {"COLORRED", "\"COLORRED\" cannot be the new name: it is a colour word"},
        {"COLOR00FF00",
         "\"COLOR00FF00\" cannot be the new name: it is a colour by value: COLOR "
         "and six hex digits"},
        {"DRAWTEXT",
         "\"DRAWTEXT\" cannot be the new name: it is a fixed word of the formula "
         "language"},
        {"12", "\"12\" cannot be the new name: it is a number: integer, decimal or hexadecimal"},
        {"+", "\"+\" cannot be the new name: it is an operator or punctuation mark"},
        {"x", "x is already a name in this document"},
        {"q", "q is already a name in this document"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.new_name);
        // The cursor is on ma5, which can be renamed, so each refusal is due to the new name
        // alone.
        const json answer =
            client_.Answer("textDocument/rename", At(1, 3, {{"newName", c.new_name}}));
        EXPECT_EQ(answer.value("/error/code"_json_pointer, 0), -32803) << answer;
        EXPECT_EQ(answer.value("/error/message"_json_pointer, ""), c.reason);
    }
}

// In a GBK document the names are matched in its bytes, and the ranges are
// those of the client's text.
TEST(NavigationGbk, RenameAndReferencesOfAGbkDocument) {
    Client client(lsp::DocumentSettings(), {{"general", {{"positionEncodings", {"utf-8"}}}}},
                  {{"formulalex", {{"encoding", "gbk"}}}});
    // The name is two characters, five bytes in UTF-8 but four in GBK. The expected spans 0-5 and
    // 11-16 are therefore right only if offsets in the GBK bytes are converted back to the
    // client's UTF-8.
    client.Open(kUri, "\xC3\xA9\xE7\x9F\xAD:=1;X:\xC3\xA9\xE7\x9F\xAD*2;");
    // The second use covers bytes 11 to 15, so character 15 is the last byte of its second
    // character, and the name must be found from there too.
    const json at = {{"textDocument", {{"uri", kUri}}},
                     {"position", {{"line", 0}, {"character", 15}}}};
    json params = at;
    params["context"] = {{"includeDeclaration", true}};
    std::vector<std::string> spans;
    for (const json &l : client.Request("textDocument/references", params))
        spans.push_back(Span(l["range"]));
    EXPECT_EQ(spans, (std::vector<std::string>{"0:0-5", "0:11-16"}));
    // Starting again from the bare position drops the context member, which belongs to the
    // references request only.
    params = at;
    params["newName"] = "\xE7\x9F\xAD";
    EXPECT_EQ(client.Request("textDocument/rename", params)["changes"][kUri].size(), 2u);
    params["newName"] = "\xF0\x9F\x98\x80";  // no GBK character: an invalid byte
    EXPECT_EQ(client.Answer("textDocument/rename", params).value("/error/code"_json_pointer, 0),
              -32803);
}

}  // namespace
