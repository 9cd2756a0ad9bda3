// SPDX-License-Identifier: MIT
// What the server adapts to each client: the position encoding a client
// asks for in its initialization options (Vim's ALE counts bytes and
// negotiates none), the rename, completion and diagnostic capabilities the
// client says it has, and the caps that keep a client's work bounded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
