// SPDX-License-Identifier: MIT
// The scanner object: its text, its hooks, and the keyword lookup.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "scanner/scanner.h"
#include "keywords/word_list.h"

namespace formulalex {

CMyLexer::~CMyLexer() {
    DeleteBuffer(yy_current_buffer);
    keywords[1].Clear();
    keywords[0].Clear();
}

void CMyLexer::Echo() { std::fwrite(yytext, 1, static_cast<std::size_t>(yyleng), stdout); }

int CMyLexer::ReadInput(char *dest, std::int32_t *count_out, std::int32_t max) {
    std::int32_t count = 0;
    if (read_pos < lex_string.size()) {
        const std::size_t left = lex_string.size() - read_pos;
        count = left < static_cast<std::size_t>(max) ? static_cast<std::int32_t>(left) : max;
        std::memcpy(dest, lex_string.data() + read_pos, static_cast<std::size_t>(count));
        read_pos += static_cast<std::size_t>(count);
    }
    *count_out = count;
    return count;
}

void CMyLexer::FatalError(const char *message) {
    std::fputs(message, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::exit(1);
}

void CMyLexer::Wrap() {}

void CMyLexer::SetLexString(const char *text) {
    lex_string.clear();  // keeps its storage
    read_pos = 0;
    if (text != nullptr) lex_string.assign(text, std::strlen(text));
}

void CMyLexer::TakeLexString(std::string &&text) {
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    lex_string = std::move(text);
    read_pos = 0;
}

void CMyLexer::SetKeywords(const char *const *word_lists) {
    const EditorWordLists given(word_lists);
    keywords[0].Load(given.lists[0]);
    keywords[1].Load(given.lists[1]);
}

void CMyLexer::SwapKeywordSets(KeywordSet (&sets)[2]) {
    std::swap(keywords[0], sets[0]);
    std::swap(keywords[1], sets[1]);
}

bool CMyLexer::IsKeyword(int set, const char *text) const {
    if (set != 0 && set != 1) return false;
    return keywords[set].ContainsUpperCased(text, std::strlen(text));
}

}  // namespace formulalex
