// SPDX-License-Identifier: MIT
// What a real editor must show: the styles and fold levels of a text, from
// the scanner with the editors' keyword rule.
#include "support/expected_styles.h"

#include "keywords/word_list.h"
#include "scanner/scanner.h"

namespace editor_tests {

std::string ExpectedStyles(const std::string &text, const std::string &words0,
                           const std::string &words1) {
    // The editors' rule: words separated by any blanks, upper-cased.
    const std::string lists[2] = {
        formulalex::NormalisedWordList(words0.c_str(), formulalex::WordListRule::UPPER_CASED),
        formulalex::NormalisedWordList(words1.c_str(), formulalex::WordListRule::UPPER_CASED)};
    const char *const word_lists[2] = {lists[0].c_str(), lists[1].c_str()};
    formulalex::CMyLexer scanner;
    scanner.SetLexString(text.c_str());
    scanner.SetKeywords(word_lists);
    std::string styles;
    for (int code; (code = scanner.YYLex()) != TOKEN_END;)
        styles.append(static_cast<std::size_t>(scanner.yyleng), static_cast<char>(code));
    return styles;
}

std::vector<int> ExpectedFoldLevels(const std::string &text, const std::string &styles) {
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool crlf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        if ((text[i] == '\n' || text[i] == '\r') && !crlf) starts.push_back(i + 1);
    }
    const auto inside = [&](std::size_t line) {
        return starts[line] > 0 && styles[starts[line] - 1] == TOKEN_COMMENT;
    };
    std::vector<int> levels;
    for (std::size_t line = 0; line < starts.size(); ++line) {
        int level = 0x400 + (inside(line) ? 1 : 0);
        if (!inside(line) && line + 1 < starts.size() && inside(line + 1)) level |= 0x2000;
        levels.push_back(level);
    }
    return levels;
}

}  // namespace editor_tests
