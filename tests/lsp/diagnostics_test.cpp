// SPDX-License-Identifier: MIT
// The diagnostics of a document: the library's problems in its words, with
// the text they name quoted in readable form, characters of the document's
// encoding shown as themselves; each problem's kind as the code, notes as
// Information; NUL bytes and a byte-order mark as the library reads them.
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

lsp::json DiagnosticsOf(const std::string &text, common::Encoding encoding,
                        lsp::PositionEncoding positions = lsp::PositionEncoding::kUtf8) {
    lsp::DocumentSettings settings;
    settings.encoding = encoding;
    const lsp::Document document(text, settings);
    return Parsed(lsp::Diagnostics(document, positions, 1000));
}

struct Case {
    std::string text;  // as the client holds it (UTF-8)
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
        // A NUL is an invalid token of its own, and the scan goes on after
        // it in the condition it was in: here a string, then a comment.
        {std::string("A\0@", 3), utf8, {"NUL byte", "invalid token \"@\""}},
        {std::string("'a\0b' @", 7), utf8, {"NUL byte", "invalid token \"@\""}},
        {std::string("{a\0} @", 6), gbk, {"NUL byte", "invalid token \"@\""}},
        // A byte-order mark at the document's start is a blank, no problem.
        {"\xEF\xBB\xBF"
         "A:=1;",
         utf8,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> messages;
        for (const lsp::json &d : DiagnosticsOf(c.text, c.encoding))
            messages.push_back(d.at("message").get<std::string>());
        EXPECT_EQ(messages, c.messages);
    }
}

// Every kind of problem: its code is the library's kind name, errors are
// Error (1) and notes Information (3), and it marks what it names.
TEST(Diagnostics, CarryTheKindAsCodeAndNotesAsInformation) {
    const struct {
        const char *name;
        std::string text;
        common::Encoding encoding;
        const char *code;
        int severity;
        std::size_t start, end;  // UTF-16 characters of line 0
    } cases[] = {
        {"invalid token", "A:=5DAYS;", common::Encoding::kUtf8, "invalid-token", 1, 3, 8},
        {"NUL byte", std::string("A:=\0;", 5), common::Encoding::kUtf8, "nul-byte", 1, 3, 4},
        {"string ended by its line", "A:='x\n", common::Encoding::kUtf8, "string-line-end", 1, 3,
         4},
        {"open string", "A:='x", common::Encoding::kUtf8, "open-string", 1, 3, 4},
        {"open comment", "A:=1;{x", common::Encoding::kUtf8, "open-comment", 1, 5, 6},
        // 題 is EE 7D in GBK: its second byte closes the comment, and the
        // note marks the whole character.
        {"brace in a character", "{\xE9\xA1\x8C", common::Encoding::kGbk, "brace-in-character", 3,
         1, 2},
        // In UTF-8, 金 (three bytes) leaves its last byte to pair with the
        // brace, which opens no comment.
        {"brace taken by a name", "A\xE9\x87\x91{x", common::Encoding::kUtf8, "brace-in-character",
         3, 2, 3},
        // The full-width comma, on itself: one UTF-16 unit of the client's
        // text, from a GBK document's two bytes.
        {"full-width comma",
         "MA(C\xEF\xBC\x8C"
         "5);",
         common::Encoding::kGbk, "full-width", 1, 4, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const lsp::json d = DiagnosticsOf(c.text, c.encoding, lsp::PositionEncoding::kUtf16);
        ASSERT_EQ(d.size(), 1u) << d;
        EXPECT_EQ(d[0].value("code", lsp::json()), c.code);
        EXPECT_EQ(d[0]["severity"], c.severity);
        EXPECT_EQ(d[0]["source"], "formulalex");
        EXPECT_EQ(d[0]["range"]["start"], (lsp::json{{"line", 0}, {"character", c.start}}));
        EXPECT_EQ(d[0]["range"]["end"], (lsp::json{{"line", 0}, {"character", c.end}}));
    }
}

// The client's text holds the byte-order mark as a character (U+FEFF, one
// UTF-16 unit, three UTF-8 bytes), so positions on the first line count it
// though the library's columns do not.  On a later line the same bytes are
// no mark but text: there they begin a name, which 5X may continue.
TEST(Diagnostics, CountAByteOrderMarkAsTheClientsCharacter) {
    const std::string text =
        "\xEF\xBB\xBF"
        "5X;\n"
        "\xEF\xBB\xBF"
        "5X;";
    const struct {
        lsp::PositionEncoding encoding;
        std::size_t start, end;
    } cases[] = {{lsp::PositionEncoding::kUtf16, 1, 3}, {lsp::PositionEncoding::kUtf8, 3, 5}};
    for (const auto &c : cases) {
        const lsp::json d = DiagnosticsOf(text, common::Encoding::kUtf8, c.encoding);
        ASSERT_EQ(d.size(), 1u) << d;
        EXPECT_EQ(d[0]["message"], "invalid token \"5X\"");
        EXPECT_EQ(d[0]["range"]["start"], (lsp::json{{"line", 0}, {"character", c.start}}));
        EXPECT_EQ(d[0]["range"]["end"], (lsp::json{{"line", 0}, {"character", c.end}}));
    }
}

// At most `most` diagnostics: past that, the last says how many problems
// were left out, at the first of them.
TEST(Diagnostics, AreCappedAt200ByDefault) {
    EXPECT_EQ(lsp::DocumentSettings().max_diagnostics, 200u);
}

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
        EXPECT_EQ(last["range"]["end"], (lsp::json{{"line", 1}, {"character", c.count}}));
        if (c.last.empty()) {
            EXPECT_EQ(last["message"], d.front()["message"]);
            EXPECT_EQ(last["code"], "invalid-token");
        } else {
            EXPECT_EQ(last["message"], c.last);
            EXPECT_EQ(last["severity"], 1);
            // The count is no problem of the text: it has no kind.
            EXPECT_FALSE(last.contains("code")) << last;
        }
        for (std::size_t i = 0; i + 1 < d.size(); ++i)
            EXPECT_EQ(d[i]["range"]["start"], (lsp::json{{"line", 1}, {"character", i}})) << i;
    }
}

// The count of those left out has the range of the first of them: a
// client that shows no empty range still shows it, where the problems
// left out begin.
TEST(Diagnostics, TheCountOfThoseLeftOutMarksTheFirstOfThem) {
    const lsp::Document document("A:=5X+\xE7\x9F\xAD+6YY+7Z;", lsp::DocumentSettings());
    const lsp::json d = Parsed(lsp::Diagnostics(document, lsp::PositionEncoding::kUtf16, 2));
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0]["message"], "invalid token \"5X\"");
    EXPECT_EQ(d[1]["message"], "2 more problems not shown (formulalex.maxDiagnostics is 2)");
    EXPECT_EQ(d[1]["range"], lsp::json::parse(R"({"start":{"line":0,"character":8},
        "end":{"line":0,"character":11}})"));
}

}  // namespace
