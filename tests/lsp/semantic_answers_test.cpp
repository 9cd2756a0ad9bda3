// SPDX-License-Identifier: MIT
// The server's answers for semantic tokens as a client reads them: each
// message framed with its exact length and parsed as JSON; the tokens in
// full, as edits after random changes (applied to the tokens before) for a
// client that asks for deltas and in full for one that does not, and for
// ranges, each against the tokens of a document made anew from the same
// text.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "packed_numbers.h"
#include "lsp/semantic_tokens.h"
#include "test_client.h"

namespace lsp = formulalex::lsp;

namespace {

using lsp::json;
using Numbers = std::vector<std::uint32_t>;

const char *const kUri = "file:///answers.fml";

// Pieces of formulas: comments and strings over lines, Chinese names, an
// emoji (two UTF-16 units), CRLF, a long line.
const char *const kFragments[] = {"{",
                                  "}",
                                  "\n",
                                  "\r\n",
                                  "'",
                                  "MA5:=MA(CLOSE,5);",
                                  "//",
                                  " ",
                                  "COLORRED",
                                  "\xE7\x9F\xAD",
                                  "5DAYS",
                                  "x",
                                  ";",
                                  "\xF0\x9F\x98\x80",
                                  "DRAWTEXT(C>O,L,'\xE4\xB9\xB0\xE5\x85\xA5 buy');\n"};

std::string RandomText(std::mt19937 &rng, std::size_t pieces) {
    std::string s;
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kFragments) - 1);
    for (std::size_t i = 0; i < pieces; ++i) s += kFragments[pick(rng)];
    if (rng() % 4 == 0) s += std::string(300, 'A');  // a token of more than 127 units
    return s;
}

using testing_lsp::Client;

Numbers Applied(Numbers data, const json &edits) {
    EXPECT_LE(edits.size(), 1u);
    for (const json &e : edits) {
        const auto start = data.begin() + e.at("start").get<std::ptrdiff_t>();
        data.erase(start, start + e.at("deleteCount").get<std::ptrdiff_t>());
        const Numbers added = e.at("data").get<Numbers>();
        data.insert(data.begin() + e.at("start").get<std::ptrdiff_t>(), added.begin(), added.end());
    }
    return data;
}

// A character's first byte at or before `offset`.
std::size_t CharacterStart(const std::string &text, std::size_t offset) {
    while (offset > 0 && offset < text.size() &&
           (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80)
        --offset;
    return offset;
}

json PositionJson(const std::string &text, std::size_t offset, lsp::PositionEncoding encoding) {
    lsp::LineIndex lines;
    lines.Build(text);
    const lsp::Position p = lsp::PositionOf(text, lines, offset, encoding);
    return {{"line", p.line}, {"character", p.character}};
}

// The capabilities of semantic tokens a client declares.
json TokenCapabilities(const json &semantic_tokens) {
    return {{"textDocument", {{"semanticTokens", semantic_tokens}}}};
}

const json kAsksForDeltas = {{"requests", {{"full", {{"delta", true}}}}}};

TEST(SemanticAnswers, FullEditsAndRangesGiveTheTokensOfTheTextAsItIs) {
    // A client that asks for deltas gets edits; one that said it does not
    // gets the tokens in full if it asks for them anyway.
    const struct {
        const char *name;
        json capabilities;
        lsp::PositionEncoding encoding;
        bool multiline;
        bool deltas;
    } cases[] = {
        {"utf-16, deltas", TokenCapabilities(kAsksForDeltas), lsp::PositionEncoding::kUtf16, false,
         true},
        {"utf-8, multiline tokens, deltas",
         {{"general", {{"positionEncodings", {"utf-8"}}}},
          {"textDocument",
           {{"semanticTokens",
             {{"multilineTokenSupport", true}, {"requests", kAsksForDeltas["requests"]}}}}}},
         lsp::PositionEncoding::kUtf8,
         true,
         true},
        {"no capabilities of semantic tokens", json::object(), lsp::PositionEncoding::kUtf16, false,
         false},
        {"full: true", TokenCapabilities({{"requests", {{"full", true}}}}),
         lsp::PositionEncoding::kUtf16, false, false},
        {"full: {delta: false}", TokenCapabilities({{"requests", {{"full", {{"delta", false}}}}}}),
         lsp::PositionEncoding::kUtf16, false, false},
        {"full: {}", TokenCapabilities({{"requests", {{"full", json::object()}}}}),
         lsp::PositionEncoding::kUtf16, false, false},
    };
    lsp::DocumentSettings settings;
    settings.scan.keywords[0] = "MA CLOSE";
    settings.scan.keywords[1] = "DRAWTEXT";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(9);
        std::string text = RandomText(rng, 80);
        const auto expected = [&](std::size_t from, std::size_t to) {
            const lsp::Document fresh(text, settings);
            return testing_lsp::Unpack(lsp::SemanticData(fresh, c.encoding, c.multiline, from, to));
        };
        Client client(settings, c.capabilities);
        const json document = {{"uri", kUri}};
        client.Notify(
            "textDocument/didOpen",
            {{"textDocument",
              {{"uri", kUri}, {"languageId", "formula"}, {"version", 1}, {"text", text}}}});
        json answer =
            client.Request("textDocument/semanticTokens/full", {{"textDocument", document}});
        Numbers data = answer.at("data").get<Numbers>();
        ASSERT_EQ(data, expected(0, text.size()));
        ASSERT_FALSE(data.empty());
        std::string result_id = answer.at("resultId").get<std::string>();
        for (int edit = 0; edit < 60; ++edit) {
            SCOPED_TRACE("edit " + std::to_string(edit));
            std::uniform_int_distribution<std::size_t> at(0, text.size());
            std::size_t from = CharacterStart(text, at(rng)), to = CharacterStart(text, at(rng));
            if (from > to) std::swap(from, to);
            const std::string added = RandomText(rng, rng() % 3);
            const json range = {{"start", PositionJson(text, from, c.encoding)},
                                {"end", PositionJson(text, to, c.encoding)}};
            text.replace(from, to - from, added);
            client.Notify("textDocument/didChange",
                          {{"textDocument", {{"uri", kUri}, {"version", edit + 2}}},
                           {"contentChanges", {{{"range", range}, {"text", added}}}}});
            answer = client.Request("textDocument/semanticTokens/full/delta",
                                    {{"textDocument", document}, {"previousResultId", result_id}});
            ASSERT_NE(answer.at("resultId"), result_id);
            result_id = answer.at("resultId").get<std::string>();
            ASSERT_EQ(answer.contains("edits"), c.deltas);
            data = c.deltas ? Applied(data, answer.at("edits")) : answer.at("data").get<Numbers>();
            ASSERT_EQ(data, expected(0, text.size()));
            if (edit % 5 == 0) {
                std::size_t a = CharacterStart(text, at(rng) % (text.size() + 1));
                std::size_t b = CharacterStart(text, at(rng) % (text.size() + 1));
                if (a > b) std::swap(a, b);
                const json asked = {{"start", PositionJson(text, a, c.encoding)},
                                    {"end", PositionJson(text, b, c.encoding)}};
                answer = client.Request("textDocument/semanticTokens/range",
                                        {{"textDocument", document}, {"range", asked}});
                EXPECT_EQ(answer.at("data").get<Numbers>(), expected(a, b)) << a << ".." << b;
            }
        }
        // An edit of a result the server no longer holds: the tokens in full.
        answer = client.Request("textDocument/semanticTokens/full/delta",
                                {{"textDocument", document}, {"previousResultId", "stale"}});
        EXPECT_EQ(answer.at("data").get<Numbers>(), expected(0, text.size()));
        // No change: no edit, or the same tokens again.
        answer = client.Request(
            "textDocument/semanticTokens/full/delta",
            {{"textDocument", document}, {"previousResultId", answer.at("resultId")}});
        if (c.deltas) EXPECT_EQ(answer.at("edits"), json::array());
        else EXPECT_EQ(answer.at("data").get<Numbers>(), expected(0, text.size()));
    }
}

}  // namespace
