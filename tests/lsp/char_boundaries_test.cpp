// SPDX-License-Identifier: MIT
// Every position the server sends is a character boundary of the client's
// text: over random lines that mix characters of one to four bytes with
// ASCII and with '@' (an invalid token of its own), in both position
// encodings and for UTF-8 and GBK documents, every position of every
// answer lies between two characters, semantic tokens never overlap, and
// the diagnostic of each '@' is at its exact column.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "formulalex.h"
#include "packed_numbers.h"
#include "test_client.h"

namespace common = formulalex::common;
namespace lsp = formulalex::lsp;

namespace {

using lsp::json;
using testing_lsp::Client;

const char *const kUri = "file:///boundaries.fml";

// The units of each character boundary of each line of a UTF-8 text, the
// line's end included, counted as the client counts them.  Lines end at
// "\n" (the texts here hold no other line ending).
struct Boundaries {
    std::vector<std::set<std::size_t>> lines{{0}};
    std::vector<lsp::Position> ats;  // where each '@' is, in order
};

Boundaries BoundariesOf(const std::string &text, bool utf16) {
    Boundaries b;
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (text[i] == '\n') {
            b.lines.push_back({0});
            units = 0;
        } else {
            if (text[i] == '@') b.ats.push_back({b.lines.size() - 1, units});
            units += utf16 ? (bytes == 4 ? 2 : 1) : bytes;
            b.lines.back().insert(units);
        }
        i += bytes;
    }
    return b;
}

// Every {line, character} object anywhere in `value`.
void CollectPositions(const json &value, std::vector<lsp::Position> &out) {
    if (value.is_object() && value.contains("line") && value.contains("character") &&
        value["line"].is_number_unsigned() && value["character"].is_number_unsigned())
        out.push_back({value["line"].get<std::size_t>(), value["character"].get<std::size_t>()});
    if (value.is_structured())
        for (const json &v : value) CollectPositions(v, out);
}

bool IsBoundary(const Boundaries &b, const lsp::Position &p) {
    return p.line < b.lines.size() && b.lines[p.line].count(p.character) > 0;
}

std::string Describe(const lsp::Position &p) {
    return std::to_string(p.line) + ":" + std::to_string(p.character);
}

// The ranks among the document's '@' bytes of those the library scans as
// an invalid token of their own.
std::vector<std::size_t> LoneAts(const std::string &bytes) {
    std::vector<std::size_t> ranks;
    formulalex_scanner *s = formulalex_create();
    formulalex_set_text(s, bytes.data(), bytes.size());
    std::size_t offset, length, rank = 0, counted = 0;
    for (int code; (code = formulalex_next(s, &offset, &length)) != TOKEN_END;) {
        for (; counted < offset; ++counted) rank += bytes[counted] == '@';
        if (code == TOKEN_INVALID && length == 1 && bytes[offset] == '@') ranks.push_back(rank);
    }
    formulalex_destroy(s);
    return ranks;
}

struct ClientSetup {
    const char *name;
    bool utf16;
    const char *file_encoding;
};
const ClientSetup kSetups[] = {
    {"utf-16, UTF-8 file", true, "utf-8"},
    {"utf-8, UTF-8 file", false, "utf-8"},
    {"utf-16, GBK file", true, "gbk"},
    {"utf-8, GBK file", false, "gbk"},
};

Client Started(const ClientSetup &setup) {
    const json capabilities = {
        {"general", {{"positionEncodings", {setup.utf16 ? "utf-16" : "utf-8"}}}}};
    return Client(lsp::DocumentSettings(), capabilities,
                  {{"formulalex", {{"encoding", setup.file_encoding}}}});
}

// The absolute start and end of each semantic token.
std::vector<std::pair<lsp::Position, lsp::Position>> SemanticRanges(const json &data) {
    std::vector<std::pair<lsp::Position, lsp::Position>> ranges;
    lsp::Position at;
    for (std::size_t i = 0; i + 4 < data.size(); i += 5) {
        const std::size_t delta_line = data[i].get<std::size_t>(),
                          delta = data[i + 1].get<std::size_t>();
        at = {at.line + delta_line, delta_line == 0 ? at.character + delta : delta};
        ranges.push_back({at, {at.line, at.character + data[i + 2].get<std::size_t>()}});
    }
    return ranges;
}

// Asks for everything that answers with positions (hover, definition,
// highlights, rename and references at every boundary), and checks them all.
void CheckAnswers(Client &client, const std::string &text, const Boundaries &b,
                  const std::string &bytes) {
    std::vector<lsp::Position> positions;
    const json document = {{"uri", kUri}};
    const auto diagnostics = client.Notifications("textDocument/publishDiagnostics");
    ASSERT_FALSE(diagnostics.empty());
    const json published = diagnostics.back().at("diagnostics");
    CollectPositions(published, positions);
    CollectPositions(client.Request("textDocument/documentSymbol", {{"textDocument", document}}),
                     positions);
    for (std::size_t line = 0; line < b.lines.size(); ++line)
        for (const std::size_t character : b.lines[line]) {
            json at = {{"textDocument", document},
                       {"position", {{"line", line}, {"character", character}}}};
            CollectPositions(client.Request("textDocument/hover", at), positions);
            CollectPositions(client.Request("textDocument/definition", at), positions);
            CollectPositions(client.Request("textDocument/documentHighlight", at), positions);
            CollectPositions(client.Answer("textDocument/prepareRename", at), positions);
            at["newName"] = "Q9";
            CollectPositions(client.Answer("textDocument/rename", at), positions);
            at["context"] = {{"includeDeclaration", true}};
            CollectPositions(client.Request("textDocument/references", at), positions);
        }
    for (const lsp::Position &p : positions) EXPECT_TRUE(IsBoundary(b, p)) << Describe(p);

    // Semantic tokens: from and to boundaries, in order, never overlapping.
    const json data =
        client.Request("textDocument/semanticTokens/full", {{"textDocument", document}}).at("data");
    lsp::Position end_before;
    for (const auto &[start, end] : SemanticRanges(data)) {
        EXPECT_TRUE(IsBoundary(b, start)) << "token at " << Describe(start);
        EXPECT_TRUE(IsBoundary(b, end)) << "token to " << Describe(end);
        EXPECT_TRUE(start.line > end_before.line || start.character >= end_before.character)
            << "token at " << Describe(start) << " overlaps the one before, to "
            << Describe(end_before);
        EXPECT_LT(start.character, end.character);
        end_before = end;
    }

    // Each '@' scanned alone: its diagnostic covers exactly that '@'.
    std::vector<std::pair<lsp::Position, lsp::Position>> marked, expected;
    for (const json &d : published)
        if (d.at("message") == "invalid token \"@\"")
            marked.push_back({{d["range"]["start"]["line"], d["range"]["start"]["character"]},
                              {d["range"]["end"]["line"], d["range"]["end"]["character"]}});
    for (const std::size_t rank : LoneAts(bytes)) {
        const lsp::Position at = b.ats.at(rank);
        expected.push_back({at, {at.line, at.character + 1}});
    }
    ASSERT_EQ(marked.size(), expected.size()) << text;
    for (std::size_t i = 0; i < marked.size(); ++i) {
        EXPECT_EQ(Describe(marked[i].first), Describe(expected[i].first)) << "@ number " << i;
        EXPECT_EQ(Describe(marked[i].second), Describe(expected[i].second)) << "@ number " << i;
    }
}

TEST(CharacterBoundaries, EveryPositionOfRandomLinesIsABoundary) {
    const char *const pieces[] = {"\xE7\x9F\xAD",
                                  "\xC3\xA9",
                                  "\xF0\x9F\x98\x80",
                                  "\xF0\xA0\x80\x80",
                                  "\xC2\xB7",
                                  "A",
                                  "x",
                                  "1",
                                  ":=",
                                  ":",
                                  ";",
                                  "@",
                                  "@",
                                  " ",
                                  "(",
                                  "+"};
    for (const ClientSetup &setup : kSetups) {
        SCOPED_TRACE(setup.name);
        std::mt19937 rng(19);
        for (int round = 0; round < 40; ++round) {
            std::string text;
            for (int line = 0, lines = 1 + static_cast<int>(rng() % 4); line < lines; ++line) {
                for (int n = static_cast<int>(rng() % 16); n > 0; --n)
                    text += pieces[rng() % std::size(pieces)];
                text += '\n';
            }
            SCOPED_TRACE(text);
            Client client = Started(setup);
            client.Open(kUri, text);
            lsp::DocumentSettings settings;
            if (std::string(setup.file_encoding) == "gbk")
                settings.encoding = common::Encoding::kGbk;
            CheckAnswers(client, text, BoundariesOf(text, setup.utf16),
                         lsp::Document(text, settings).Bytes());
            if (testing::Test::HasFailure()) return;
        }
    }
}

// Texts whose tokens begin inside characters, and the exact ranges of their
// diagnostics: {start, end} in UTF-16 units, then in UTF-8 bytes.
TEST(CharacterBoundaries, DiagnosticsOfTokensInsideCharacters) {
    const struct {
        const char *text;
        std::vector<std::vector<std::size_t>> utf16, utf8;
    } cases[] = {
        // The last byte of the emoji is a token of its own: the emoji's range.
        {"\xE7\x9F\xAD\xF0\x9F\x98\x80:=1;\n", {{1, 3}}, {{3, 7}}},
        // é均: the last byte of 均 is an invalid token; then the '@'.
        {"\xC3\xA9\xE5\x9D\x87:@;", {{1, 2}, {3, 4}}, {{2, 5}, {6, 7}}},
        {"\xC3\xA9\xE5\x9D\x87:@;\xC3\xA9\xE5\x9D\x87:@;",
         {{1, 2}, {3, 4}, {6, 7}, {8, 9}},
         {{2, 5}, {6, 7}, {10, 13}, {14, 15}}},
        {"A\xC2\xB7\xE7\x9F\xAD:=1@;", {{2, 3}, {6, 7}}, {{3, 6}, {9, 10}}},
    };
    for (const auto &c : cases) {
        for (const bool utf16 : {true, false}) {
            SCOPED_TRACE(std::string(c.text) + (utf16 ? " utf-16" : " utf-8"));
            Client client = Started({"", utf16, "utf-8"});
            client.Open(kUri, c.text);
            std::vector<std::vector<std::size_t>> ranges;
            const json published = client.Notifications("textDocument/publishDiagnostics").back();
            for (const json &d : published.at("diagnostics"))
                ranges.push_back(
                    {d["range"]["start"]["character"], d["range"]["end"]["character"]});
            EXPECT_EQ(ranges, utf16 ? c.utf16 : c.utf8);
        }
    }
}

// Two tokens inside one character: the name 短 plus three bytes of the
// emoji, then the emoji's last byte as an invalid token.  The name covers
// both characters and the invalid byte, left with nothing of its own, sends
// no semantic token; the tokens after it keep their columns.
TEST(CharacterBoundaries, SemanticTokensThatShareACharacter) {
    const struct {
        bool utf16;
        std::vector<std::size_t> data;
    } cases[] = {
        {true, {0, 0, 3, 0, 0, 0, 3, 2, 7, 0, 0, 2, 1, 6, 0, 0, 1, 1, 7, 0}},
        {false, {0, 0, 7, 0, 0, 0, 7, 2, 7, 0, 0, 2, 1, 6, 0, 0, 1, 1, 7, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.utf16 ? "utf-16" : "utf-8");
        Client client = Started({"", c.utf16, "utf-8"});
        client.Open(kUri, "\xE7\x9F\xAD\xF0\x9F\x98\x80:=1;");
        const json data =
            client.Request("textDocument/semanticTokens/full", {{"textDocument", {{"uri", kUri}}}})
                .at("data");
        EXPECT_EQ(data.get<std::vector<std::size_t>>(), c.data);
    }
}

}  // namespace
