// SPDX-License-Identifier: MIT
// The semantic-token legend and each token code's type and modifiers come
// from the library's style table: the legend is the one clients have always
// been sent, every code is typed as its row says, and the copies of the
// table in docs/lsp.md and in the Neovim test are the library's.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "packed_numbers.h"
#include "lsp/semantic_tokens.h"

namespace lsp = formulalex::lsp;

namespace {

using lsp::json;

// A code's type and modifiers as its row gives them: "function
// defaultLibrary"; "" for no semantic token.
std::string KindOfCode(int code) {
    const formulalex_style &style = *formulalex_token_style(code);
    std::string kind = style.semantic_type;
    std::istringstream modifiers(style.semantic_modifiers);
    for (std::string m; modifiers >> m;) kind += " " + m;
    return kind;
}

std::string ReadFile(const char *path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The legend as clients know it: a change of the style table that moved
// it would change the meaning of the numbers they are sent.
TEST(SemanticLegend, IsTheOneClientsKnow) {
    const json expected = {{"tokenTypes",
                            {"variable", "function", "enumMember", "macro", "property", "modifier",
                             "number", "operator", "comment", "keyword", "string"}},
                           {"tokenModifiers", {"defaultLibrary", "deprecated"}}};
    EXPECT_EQ(lsp::SemanticLegend(), expected);
}

TEST(SemanticLegend, TypesEveryCodeAsTheStyleTableSays) {
    // One token of every code but TOKEN_END, each on one line.
    const std::string text =
        "A:=MA(CLOSE,5)+0x1F;{c}\n"
        "DRAWTEXT COLORRED COLOR00FF00 LINETHICK2 STICK 'abc' 'x\n"
        "5DAYS\t@\r\n";
    lsp::DocumentSettings settings;
    settings.scan.keywords[0] = "MA";
    const lsp::Document document(text, settings);
    std::vector<bool> seen(FORMULALEX_TOKEN_COUNT, false);
    std::vector<std::string> expected;
    for (const formulalex::common::Token &t : document.Tokens()) {
        seen[static_cast<std::size_t>(t.code)] = true;
        const std::string kind = KindOfCode(t.code);
        // Line ends get no token, whatever their code.
        const bool line_end_only = text.find_first_not_of("\r\n", t.offset) >= t.offset + t.length;
        if (!kind.empty() && !line_end_only) expected.push_back(kind);
    }
    for (int code = 1; code < FORMULALEX_TOKEN_COUNT; ++code)
        EXPECT_TRUE(seen[static_cast<std::size_t>(code)]) << formulalex_token_name(code);

    const json legend = lsp::SemanticLegend();
    const std::vector<std::uint32_t> numbers = testing_lsp::Unpack(lsp::SemanticData(
        document, lsp::PositionEncoding::kUtf16, false, 0, document.Text().size()));
    ASSERT_EQ(numbers.size() % 5, 0u);
    std::vector<std::string> got;
    for (std::size_t i = 0; i < numbers.size(); i += 5) {
        std::string kind = legend["tokenTypes"].at(numbers[i + 3]).get<std::string>();
        for (std::size_t bit = 0; bit < legend["tokenModifiers"].size(); ++bit)
            if (numbers[i + 4] & (std::uint32_t(1) << bit))
                kind += " " + legend["tokenModifiers"][bit].get<std::string>();
        EXPECT_LT(numbers[i + 4], std::uint32_t(1) << legend["tokenModifiers"].size());
        got.push_back(kind);
    }
    EXPECT_EQ(got, expected);
}

// docs/lsp.md, "Semantic token types": a row per group of codes, their
// type ("none" for no token) and modifiers; then the legend as JSON.
TEST(SemanticLegend, TheDocsCopyTheStyleTable) {
    const std::string docs = ReadFile(FORMULALEX_LSP_DOCS);
    const std::size_t from = docs.find("### Semantic token types");
    ASSERT_NE(from, std::string::npos);
    const std::size_t to = docs.find("\n#", from + 1);
    std::istringstream section(docs.substr(from, to - from));
    std::map<std::string, std::string> listed;
    json legend;
    const std::regex code_name("`(TOKEN_[A-Z0-9_]+)`"), quoted("`([A-Za-z]+)`");
    for (std::string line; std::getline(section, line);) {
        if (line.rfind("{\"tokenTypes\"", 0) == 0) legend = json::parse(line);
        if (line.rfind("| `TOKEN_", 0) != 0) continue;
        std::vector<std::string> cells;
        std::istringstream row(line.substr(1));
        for (std::string cell; std::getline(row, cell, '|');) cells.push_back(cell);
        ASSERT_GE(cells.size(), 3u) << line;
        std::string kind;
        for (std::size_t column : {1, 2})
            for (std::sregex_iterator it(cells[column].begin(), cells[column].end(), quoted), end;
                 it != end; ++it)
                kind += (kind.empty() ? "" : " ") + (*it)[1].str();
        for (std::sregex_iterator it(cells[0].begin(), cells[0].end(), code_name), end; it != end;
             ++it)
            EXPECT_TRUE(listed.emplace((*it)[1].str(), kind).second) << "listed twice: " << line;
    }
    std::map<std::string, std::string> table;
    for (int code = 1; code < FORMULALEX_TOKEN_COUNT; ++code)
        table[formulalex_token_name(code)] = KindOfCode(code);
    EXPECT_EQ(listed, table) << "docs/lsp.md, \"Semantic token types\"";
    EXPECT_EQ(legend, lsp::SemanticLegend()) << "the legend in docs/lsp.md";
}

// tests/lsp/neovim/lsp_client.lua: the type of every code that has one.
TEST(SemanticLegend, TheNeovimTestCopiesTheStyleTable) {
    const std::string lua = ReadFile(FORMULALEX_NEOVIM_CLIENT);
    const std::size_t from = lua.find("local types = {");
    ASSERT_NE(from, std::string::npos);
    const std::string types = lua.substr(from, lua.find('}', from) - from);
    std::map<std::string, std::string> listed;
    const std::regex entry("(TOKEN_[A-Z0-9_]+) = '([A-Za-z]+)'");
    for (std::sregex_iterator it(types.begin(), types.end(), entry), end; it != end; ++it)
        EXPECT_TRUE(listed.emplace((*it)[1].str(), (*it)[2].str()).second) << (*it)[1];
    std::map<std::string, std::string> table;
    for (int code = 0; code < FORMULALEX_TOKEN_COUNT; ++code) {
        const formulalex_style &style = *formulalex_token_style(code);
        if (*style.semantic_type != '\0') table[style.name] = style.semantic_type;
    }
    EXPECT_EQ(listed, table) << "the types in tests/lsp/neovim/lsp_client.lua";
}

}  // namespace
