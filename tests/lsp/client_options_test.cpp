// SPDX-License-Identifier: MIT
// What the server adapts to each client: the position encoding a client
// asks for in its initialization options (Vim's ALE counts bytes and
// negotiates none), the rename, completion and diagnostic capabilities the
// client says it has, and the caps that keep a client's work bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lsp/completion.h"
#include "lsp/highlights.h"
#include "test_client.h"

namespace lsp = formulalex::lsp;

namespace {

using lsp::json;
using testing_lsp::Client;

const char *const kUri = "file:///options.fml";

// MA5 after Chinese characters (each three UTF-8 bytes, one UTF-16 unit),
// and a mistake after them.
const char *const kChinese =
    "MA5:=MA(CLOSE,5);\n"
    "\xE5\x9D\x87\xE7\xBA\xBF:=MA(CLOSE,10);\n"                         // 均线:=
    "\xE5\xB7\xAE:MA5+1@;\n"                                            // 差:MA5+1@;
    "\xE4\xBF\xA1\xE5\x8F\xB7:CROSS(MA5,\xE5\x9D\x87\xE7\xBA\xBF);\n";  // 信号:CROSS(MA5,均线);

json At(int line, int character) {
    return {{"textDocument", {{"uri", kUri}}},
            {"position", {{"line", line}, {"character", character}}}};
}

std::string Span(const json &range) {
    return std::to_string(range["start"]["line"].get<int>()) + ":" +
           std::to_string(range["start"]["character"].get<int>()) + "-" +
           std::to_string(range["end"]["character"].get<int>());
}

const json kNoCapabilities = json::object();
const json kUtf8Capability = {{"general", {{"positionEncodings", {"utf-8", "utf-16"}}}}};

TEST(PositionEncoding, AnInitializationOptionAsksForBytes) {
    const struct {
        const char *what;
        json capabilities, options;
        const char *chosen;
    } cases[] = {
        {"the option alone", kNoCapabilities, {{"positionEncoding", "utf-8"}}, "utf-8"},
        {"the option with settings",
         kNoCapabilities,
         {{"positionEncoding", "utf-8"}, {"formulalex", {{"encoding", "utf-8"}}}},
         "utf-8"},
        {"the negotiation alone", kUtf8Capability, json::object(), "utf-8"},
        {"the option over the negotiation",
         kUtf8Capability,
         {{"positionEncoding", "utf-16"}},
         "utf-16"},
        {"neither", kNoCapabilities, json::object(), "utf-16"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Client client(lsp::DocumentSettings(), c.capabilities, c.options);
        EXPECT_EQ(client.InitializeResult()["capabilities"]["positionEncoding"], c.chosen);
        client.Open(kUri, kChinese);
        const bool bytes = std::string(c.chosen) == "utf-8";
        // The mistake on line 2: after 差: (4 bytes, 2 units) and MA5+1.
        const json diagnostics =
            client.Notifications("textDocument/publishDiagnostics").back()["diagnostics"];
        ASSERT_EQ(diagnostics.size(), 1u);
        EXPECT_EQ(Span(diagnostics[0]["range"]), bytes ? "2:9-10" : "2:7-8");
        // MA5 on line 3 begins after 信号:CROSS( (13 bytes, 9 units); its
        // definition is line 0's, not 均线's.
        const int ma5 = bytes ? 14 : 10;
        const json definition = client.Request("textDocument/definition", At(3, ma5));
        EXPECT_EQ(Span(definition["range"]), "0:0-3") << definition.dump();
        const json hover = client.Request("textDocument/hover", At(3, ma5));
        EXPECT_EQ(hover["contents"]["value"].get<std::string>().find("MA5"), 1u) << hover.dump();
        json rename = At(2, bytes ? 5 : 3);
        rename["newName"] = "MA10";
        const json renamed = client.Request("textDocument/rename", rename);
        std::vector<std::string> spans;
        for (const json &edit : renamed["changes"][kUri]) spans.push_back(Span(edit["range"]));
        EXPECT_EQ(spans, (bytes ? std::vector<std::string>{"0:0-3", "2:4-7", "3:13-16"}
                                : std::vector<std::string>{"0:0-3", "2:2-5", "3:9-12"}));
    }
}

// LSP 3.17: prepareProvider is for a client whose rename capability has
// prepareSupport; to the others, renameProvider is true.
TEST(Capabilities, PrepareRenameOnlyToAClientThatSendsIt) {
    const struct {
        json capabilities, provider;
    } cases[] = {
        {kNoCapabilities, true},
        {{{"textDocument", {{"rename", json::object()}}}}, true},
        {{{"textDocument", {{"rename", {{"prepareSupport", false}}}}}}, true},
        {{{"textDocument", {{"rename", {{"prepareSupport", true}}}}}}, {{"prepareProvider", true}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.capabilities.dump());
        Client client(lsp::DocumentSettings(), c.capabilities);
        EXPECT_EQ(client.InitializeResult()["capabilities"]["renameProvider"], c.provider);
    }
}

json KindsClient(const json &value_set) {
    json capabilities = json::object();
    if (!value_set.is_null())
        capabilities["textDocument"]["completion"]["completionItemKind"]["valueSet"] = value_set;
    return capabilities;
}

// The kinds of every word offered after `A:=` (all of them), by label.
std::map<std::string, int> KindsOffered(const json &capabilities) {
    Client client(lsp::DocumentSettings(), capabilities);
    client.Open(kUri, "V:=1;\nOUT:V;\nA:=");
    std::map<std::string, int> kinds;
    const json list = client.Request("textDocument/completion", At(2, 3));
    for (const json &item : list["items"])
        kinds[item["label"].get<std::string>()] = item["kind"].get<int>();
    return kinds;
}

// A client that lists no completionItemKind.valueSet knows the kinds 1 to
// 18 only: the drawing styles and line thicknesses come as Value (12),
// not Constant (21); a client that lists 21 gets it.
TEST(Completion, KindsTheClientKnows) {
    json first_version = json::array(), all = json::array();
    for (int kind = 1; kind <= 25; ++kind) {
        if (kind <= 18) first_version.push_back(kind);
        all.push_back(kind);
    }
    const struct {
        const char *what;
        json value_set;
        int constant;
    } cases[] = {
        {"no valueSet", nullptr, 12},
        {"kinds 1 to 18", first_version, 12},
        {"kinds 1 to 25", all, 21},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::map<std::string, int> kinds = KindsOffered(KindsClient(c.value_set));
        ASSERT_GT(kinds.size(), 30u);
        EXPECT_EQ(kinds.at("NODRAW"), c.constant);
        EXPECT_EQ(kinds.at("LINETHICK3"), c.constant);
        EXPECT_EQ(kinds.at("COLORRED"), 16);
        EXPECT_EQ(kinds.at("V"), 6);
        EXPECT_EQ(kinds.at("OUT"), 5);
        if (c.constant != 21) {
            for (const auto &[label, kind] : kinds) EXPECT_LE(kind, 18) << label;
        }
    }
}

// A client that pulls diagnostics (textDocument.diagnostic) is not pushed
// them: after open, change, new settings or close, no publishDiagnostics;
// with refreshSupport it is asked to pull again after new settings.  One
// that does not pull is pushed them, as before.
TEST(Diagnostics, PushedOnlyToAClientThatDoesNotPull) {
    const struct {
        const char *what;
        json capabilities;
        bool pushed, refreshed;
    } cases[] = {
        {"no diagnostic capability", kNoCapabilities, true, false},
        {"pulls", {{"textDocument", {{"diagnostic", json::object()}}}}, false, false},
        {"pulls, with refresh",
         {{"textDocument", {{"diagnostic", {{"relatedDocumentSupport", false}}}}},
          {"workspace", {{"diagnostics", {{"refreshSupport", true}}}}}},
         false,
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Client client(lsp::DocumentSettings(), c.capabilities);
        EXPECT_TRUE(client.InitializeResult()["capabilities"]["diagnosticProvider"].is_object());
        client.Open(kUri, "A:=5X;");
        client.Notify("textDocument/didChange", {{"textDocument", {{"uri", kUri}, {"version", 2}}},
                                                 {"contentChanges", {{{"text", "A:=5X+6Y;"}}}}});
        const json pulled =
            client.Request("textDocument/diagnostic", {{"textDocument", {{"uri", kUri}}}});
        EXPECT_EQ(pulled["items"].size(), 2u);
        client.Notify("workspace/didChangeConfiguration",
                      {{"settings", {{"formulalex", {{"maxDiagnostics", 50}}}}}});
        client.Notify("textDocument/didClose", {{"textDocument", {{"uri", kUri}}}});
        EXPECT_EQ(client.Notifications("textDocument/publishDiagnostics").size(),
                  c.pushed ? 4u : 0u);
        EXPECT_EQ(client.ServerRequests("workspace/diagnostic/refresh").size(),
                  c.refreshed ? 1u : 0u);
    }
}

// Every request the server sends the client has an id of its own, however
// many settings come, so that the client's responses are told apart; and
// those responses are taken as responses: nothing answers them.
TEST(ServerRequests, EachHasAnIdOfItsOwn) {
    Client client(lsp::DocumentSettings(), {{"textDocument", {{"diagnostic", json::object()}}},
                                            {"workspace",
                                             {{"diagnostics", {{"refreshSupport", true}}},
                                              {"semanticTokens", {{"refreshSupport", true}}}}}});
    client.Open(kUri, "A:=1;");
    for (int i = 0; i < 3; ++i)
        client.Notify("workspace/didChangeConfiguration",
                      {{"settings", {{"formulalex", {{"maxDiagnostics", 10 + i}}}}}});
    std::vector<json> asked = client.ServerRequests("workspace/semanticTokens/refresh");
    const std::vector<json> diagnostics = client.ServerRequests("workspace/diagnostic/refresh");
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(diagnostics.size(), 3u);
    asked.insert(asked.end(), diagnostics.begin(), diagnostics.end());
    std::set<json> ids;
    for (const json &request : asked) {
        ASSERT_TRUE(request["id"].is_string() || request["id"].is_number_integer()) << request;
        EXPECT_TRUE(ids.insert(request["id"]).second) << "repeated: " << request["id"];
    }
    const std::size_t before = client.Received();
    for (const json &id : ids) client.Respond(id, nullptr);
    EXPECT_EQ(client.Received(), before) << "a response was answered";
}

// At most kMostCompletionItems items, the list then marked incomplete so
// that the client asks again as the user types; a list of all that
// matches is complete.
TEST(Completion, TheItemsAreCappedAndTheListThenIncomplete) {
    std::string text;
    for (int i = 0; i < 60000; ++i) text += "V" + std::to_string(i) + ":=1;\n";
    Client client(lsp::DocumentSettings(), kNoCapabilities);
    const std::size_t lines = 60000;
    client.Open(kUri, text + "X:=V");
    const json capped = client.Request("textDocument/completion", At(lines, 4));
    EXPECT_EQ(capped["isIncomplete"], true);
    ASSERT_EQ(capped["items"].size(), lsp::kMostCompletionItems);
    // The first that match, in document order.
    EXPECT_EQ(capped["items"][0]["label"], "V0");
    EXPECT_EQ(capped["items"].back()["label"], "V" + std::to_string(lsp::kMostCompletionItems - 1));
    // V5999x: ten names and V5999 itself.
    const json where = {{"line", lines}, {"character", 4}};
    json change = {{"range", {{"start", where}, {"end", where}}}, {"text", "5999"}};
    client.Notify("textDocument/didChange", {{"textDocument", {{"uri", kUri}, {"version", 2}}},
                                             {"contentChanges", json::array({change})}});
    const json complete = client.Request("textDocument/completion", At(lines, 8));
    EXPECT_EQ(complete["isIncomplete"], false);
    EXPECT_EQ(complete["items"].size(), 11u);
}

// Exactly as many as the cap is a complete list; one more is not.
TEST(Completion, AListOfExactlyTheCapIsComplete) {
    lsp::Document document("A1:=1;A2:=2;A3:=3;\nX:=A", lsp::DocumentSettings());
    const std::size_t at = document.Text().size();
    for (std::size_t most : {2, 3, 4}) {
        SCOPED_TRACE(most);
        lsp::CompletionOptions options;
        options.most = most;
        const json list = lsp::Completions(document, lsp::PositionEncoding::kUtf16, at, options);
        EXPECT_EQ(list["items"].size(), std::min<std::size_t>(most, 3));
        EXPECT_EQ(list["isIncomplete"], most < 3);
    }
}

// At most kMostHighlights highlights, those around the cursor's place: as
// many before it as after it where there are, else the first or the last.
TEST(Highlights, AreCappedAroundTheCursor) {
    ASSERT_EQ(lsp::kMostHighlights, 20u);
    std::string text = "A:=1;\n";
    for (int i = 0; i < 100; ++i) text += "A:=A+1;\n";  // line i + 1: A at 0 (written) and 3
    Client client(lsp::DocumentSettings(), kNoCapabilities);
    client.Open(kUri, text);
    const struct {
        int line;
        const char *first, *last;
    } cases[] = {
        {50, "45:0-1", "54:3-4"},  // the cursor's place is the 101st: 10 before it, 9 after
        {0, "0:0-1", "10:0-1"},    // the first 20
        {2, "0:0-1", "10:0-1"},
        {100, "91:0-1", "100:3-4"},  // the last 20
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const json marks = client.Request("textDocument/documentHighlight", At(c.line, 0));
        ASSERT_EQ(marks.size(), 20u);
        EXPECT_EQ(Span(marks.front()["range"]), c.first);
        EXPECT_EQ(Span(marks.back()["range"]), c.last);
    }
}

}  // namespace
