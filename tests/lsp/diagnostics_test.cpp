// SPDX-License-Identifier: MIT
// The diagnostics of a document: the problems the tools find, with the text
// they name quoted as the command-line tool quotes it, characters of the
// document's encoding shown as themselves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/diagnostics.h"

namespace common = formulalex::common;
namespace lsp = formulalex::lsp;

namespace {

// The JSON text as a client parses it.
lsp::json Parsed(const lsp::JsonText &text) {
    std::string pending, all;
    text.Write(pending, [&](const char *bytes, std::size_t length) { all.append(bytes, length); });
    return lsp::json::parse(all + pending);
}

struct Case {
    const char *text;  // as the client holds it (UTF-8)
    common::Encoding encoding;
    std::vector<std::string> messages;
};

TEST(Diagnostics, QuoteTheTextTheyNameAsTheToolDoes) {
    const common::Encoding utf8 = common::Encoding::kUtf8, gbk = common::Encoding::kGbk;
    const Case cases[] = {
        {"A:=5DAYS;", utf8, {"invalid token \"5DAYS\""}},
        // 短短 in UTF-8, and in GBK (the bytes scanned are B6 CC B6 CC).
        {"A:=5\xE7\x9F\xAD\xE7\x9F\xAD;", utf8, {"invalid token \"5\xE7\x9F\xAD\xE7\x9F\xAD\""}},
        {"A:=5\xE7\x9F\xAD\xE7\x9F\xAD;", gbk, {"invalid token \"5\xE7\x9F\xAD\xE7\x9F\xAD\""}},
        // A control byte, and the byte that stands for a character GBK cannot hold.
        {"A:=\x01;", utf8, {"invalid token \"\\x01\""}},
        {"A:=1;\xF0\x9F\x98\x80", gbk, {"invalid token \"\\xFF\""}},
        {"A:='x\nB:=1;", utf8, {"unterminated string: the line feed ends it"}},
        {"A:=1; { open", utf8, {"unterminated comment: runs to the end of the text"}},
        {"A:=1;", utf8, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        lsp::DocumentSettings settings;
        settings.encoding = c.encoding;
        const lsp::Document document(c.text, settings);
        std::vector<std::string> messages;
        for (const lsp::json &d :
             Parsed(lsp::Diagnostics(document, lsp::PositionEncoding::kUtf8, 1000)))
            messages.push_back(d.at("message").get<std::string>());
        EXPECT_EQ(messages, c.messages);
    }
}

// At most `most` diagnostics: past that, the last says how many problems
// were left out, at the first of them.
TEST(Diagnostics, AreCappedTheLastSayingHowManyMore) {
    const std::string text = "A:=1;\n" + std::string(5000, '}');
    const lsp::Document document(text, lsp::DocumentSettings());
    const struct {
        std::size_t most, count;
        std::string last;
    } cases[] = {
        {1000, 1000, "4001 more problems not shown (formulalex.maxDiagnostics is 1000)"},
        {1, 1, "5000 more problems not shown (formulalex.maxDiagnostics is 1)"},
        {5000, 5000, ""},
        {6000, 5000, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.most);
        const lsp::json d =
            Parsed(lsp::Diagnostics(document, lsp::PositionEncoding::kUtf16, c.most));
        ASSERT_EQ(d.size(), c.count);
        const lsp::json &last = d.back();
        EXPECT_EQ(last["range"]["start"], (lsp::json{{"line", 1}, {"character", c.count - 1}}));
        if (c.last.empty()) {
            EXPECT_EQ(last["message"], d.front()["message"]);
            EXPECT_EQ(last["range"]["end"], (lsp::json{{"line", 1}, {"character", c.count}}));
        } else {
            EXPECT_EQ(last["message"], c.last);
            EXPECT_EQ(last["severity"], 1);
        }
        for (std::size_t i = 0; i + 1 < d.size(); ++i)
            EXPECT_EQ(d[i]["range"]["start"], (lsp::json{{"line", 1}, {"character", i}})) << i;
    }
}

}  // namespace
