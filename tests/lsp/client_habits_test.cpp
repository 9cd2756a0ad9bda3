// SPDX-License-Identifier: MIT
// What clients rely on: the capabilities advertised, hover in the format
// the client asks for, a bad setting shown to the user once, and a setting
// the user removes back at its default.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_client.h"

namespace lsp = formulalex::lsp;

namespace {

using lsp::json;
using testing_lsp::Client;

const char *const kUri = "file:///habits.fml";

// The client declares no capabilities at all, so the provider is expected without being asked for.
// The object check is an ASSERT because at() with a key throws on a boolean or null.
TEST(Capabilities, CompletionIsAdvertisedAsAnObjectWithMembers) {
    Client client(lsp::DocumentSettings(), json::object());
    const json provider = client.InitializeResult().at("capabilities").at("completionProvider");
    ASSERT_TRUE(provider.is_object());
    EXPECT_EQ(provider.at("resolveProvider"), false);
}

TEST(Hover, InTheFirstFormatTheClientListsThatTheServerGives) {
    const struct {
        // A null leaves contentFormat out of the capabilities, while json::array() sends it as an
        // empty list; both are expected to give Markdown. An unknown name such as "asciidoc" is
        // passed over for the next one listed.
        json content_format;  // null: none listed
        const char *kind, *value;
    } cases[] = {
        {{"plaintext"}, "plaintext", "COLORRED: Colour word such as COLORRED"},
        {{"plaintext", "markdown"}, "plaintext", "COLORRED: Colour word such as COLORRED"},
        {{"markdown", "plaintext"}, "markdown", "`COLORRED`: Colour word such as COLORRED"},
        {{"asciidoc", "plaintext"}, "plaintext", "COLORRED: Colour word such as COLORRED"},
        {json::array(), "markdown", "`COLORRED`: Colour word such as COLORRED"},
        {nullptr, "markdown", "`COLORRED`: Colour word such as COLORRED"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content_format.dump());
        json capabilities = json::object();
        if (!c.content_format.is_null())
            capabilities["textDocument"]["hover"]["contentFormat"] = c.content_format;
        // Capabilities are handed over at construction, so each case needs a client of its own.
        Client client(lsp::DocumentSettings(), capabilities);
        client.Open(kUri, "A:=1;\nX:A,COLORRED;");
        const json hover = client.Request(
            "textDocument/hover",
            {{"textDocument", {{"uri", kUri}}}, {"position", {{"line", 1}, {"character", 6}}}});
        EXPECT_EQ(hover["contents"]["kind"], c.kind);
        EXPECT_EQ(hover["contents"]["value"], c.value);
    }
    // A defined name in plain text: no Markdown marks at all.
    Client client(lsp::DocumentSettings(),
                  {{"textDocument", {{"hover", {{"contentFormat", {"plaintext"}}}}}}});
    client.Open(kUri, "A:=1;\nX:A,COLORRED;");
    const json hover = client.Request(
        "textDocument/hover",
        {{"textDocument", {{"uri", kUri}}}, {"position", {{"line", 1}, {"character", 2}}}});
    EXPECT_EQ(hover["contents"]["value"], "A: variable (:=) defined at line 1");
}

TEST(Settings, ABadValueIsShownOnceNamingTheSettingAndTheValue) {
    Client client(lsp::DocumentSettings(), json::object());
    // Wraps the settings in the "formulalex" section, the prefix that the messages below put
    // before a setting's name.
    const auto configure = [&](const json &settings) {
        client.Notify("workspace/didChangeConfiguration",
                      {{"settings", {{"formulalex", settings}}}});
    };
    configure({{"encoding", "latin1"}});
    configure({{"encoding", "latin1"}});  // sent again: not shown again
    std::vector<json> shown = client.Notifications("window/showMessage");
    ASSERT_EQ(shown.size(), 1u);
    // Type 1 is Error in the protocol's message types.
    EXPECT_EQ(shown[0]["type"], 1);
    const std::string message = shown[0]["message"];
    EXPECT_NE(message.find("formulalex.encoding"), std::string::npos) << message;
    EXPECT_NE(message.find("\"latin1\""), std::string::npos) << message;
    // Both sends are logged, though just the first was shown.
    EXPECT_EQ(client.Notifications("window/logMessage").size(), 2u);

    configure({{"keywords1", 5}});
    configure({{"encoding", "gbk"}});
    configure({{"encoding", "latin1"}});  // bad again after good settings: shown again
    // The list holds what arrived since the start: index 0 is still the first "latin1", 1 is
    // keywords1 and 2 is the repeated "latin1". The good "gbk" adds nothing.
    shown = client.Notifications("window/showMessage");
    ASSERT_EQ(shown.size(), 3u);
    // The space after the 5 keeps a longer number, such as 50, from matching.
    EXPECT_NE(shown[1]["message"].get<std::string>().find("formulalex.keywords1: 5 "),
              std::string::npos)
        << shown[1]["message"];
    EXPECT_NE(shown[2]["message"].get<std::string>().find("\"latin1\""), std::string::npos);
}

// An editor sends every setting of the section, null for those the user has
// not set (VS Code does): null is the default, a member left out keeps its
// value.
TEST(Settings, ANullSettingIsItsDefaultAndOneLeftOutKeepsItsValue) {
    lsp::DocumentSettings defaults;
    defaults.scan.keywords[0] = "MA";
    Client client(defaults, json::object());
    const auto configure = [&](const json &settings) {
        client.Notify("workspace/didChangeConfiguration",
                      {{"settings", {{"formulalex", settings}}}});
    };
    client.Open(kUri, "MA5:=MA(C,5);\nX:=5DAYS+@+3DAYS;\n");
    const auto hover_of_ma5 = [&] {
        return client
            .Request("textDocument/hover", {{"textDocument", {{"uri", kUri}}},
                                            {"position", {{"line", 0}, {"character", 1}}}})
            .dump();
    };
    const auto published = [&] {
        return client.Notifications("textDocument/publishDiagnostics").back()["diagnostics"].size();
    };
    const std::string as_name = hover_of_ma5();
    const std::size_t all = published();
    ASSERT_EQ(all, 3u);

    configure({{"keywords1", "MA5"}, {"maxDiagnostics", 1}});
    const std::string as_keyword = hover_of_ma5();
    EXPECT_NE(as_keyword, as_name);
    EXPECT_EQ(published(), 1u);          // the count of those left out, in place of them
    configure({{"encoding", "utf-8"}});  // the others left out: kept
    EXPECT_EQ(hover_of_ma5(), as_keyword);
    EXPECT_EQ(published(), 1u);
    configure({{"keywords1", nullptr}, {"maxDiagnostics", nullptr}});
    EXPECT_EQ(hover_of_ma5(), as_name);
    EXPECT_EQ(published(), all);
}

}  // namespace
