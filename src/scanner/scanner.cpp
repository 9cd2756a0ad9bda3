// SPDX-License-Identifier: MIT
// The scanner object: its text, its hooks, and the keyword lookup.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "scanner/scanner.h"
#include "keywords/word_list.h"

namespace formulalex {

// Takes the text in, hands it out in pieces for the input buffer and answers keyword lookups.
// Before the first YYLex a new text replaces lex_string; in mid-scan Continue puts it behind what
// is still unscanned. The setters and ReadInput share read_pos, which returns to 0 when a new text
// is stored or the read part is cut off. Both ways of changing the keyword sets end in
// KeywordsChanged, so that the rule outcomes match the sets.
CMyLexer::~CMyLexer() { DeleteBuffer(yy_current_buffer); }

void CMyLexer::Echo() { std::fwrite(yytext, 1, static_cast<std::size_t>(yyleng), stdout); }

int CMyLexer::ReadInput(char *dest, std::int32_t *count_out, std::int32_t max) {
    std::int32_t count = 0;
    if (read_pos < lex_string.size()) {
        const std::size_t left = lex_string.size() - read_pos;
        // Compared as size_t, so a remainder above 2 GiB is not narrowed first. With 20000 bytes
        // left and max 8192, successive calls give 8192, 8192, 3616 and then 0.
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
    const std::size_t length = text == nullptr ? 0 : std::strlen(text);
    if (yy_init != 1) {
        Continue(text, length);
        return;
    }
    // A failure puts yy_init back to 1, so the test above does not catch an ended scan.
    if (failure) return;
    lex_string.clear();  // keeps its storage
    read_pos = 0;
    text_end = nullptr;
    if (length == 0) return;
    if (in_place) lex_string.reserve(InPlaceCapacity(length));
    lex_string.append(text, length);
    if (in_place) lex_string.push_back('\0');  // the first end marker
}

void CMyLexer::TakeLexString(std::string &&text) {
    // The engine takes a NUL for its end marker, so the text must stop before one.
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    if (yy_init != 1) {
        Continue(text.data(), text.size());
        return;
    }
    if (failure) return;
    read_pos = 0;
    text_end = nullptr;
    if (in_place && !text.empty()) {
        text.reserve(InPlaceCapacity(text.size()));
        text.push_back('\0');
    }
    lex_string = std::move(text);
}

void CMyLexer::Continue(const char *text, std::size_t length) {
    if (failure) return;
    if (in_place) {
        ContinueInPlace(text, length);
        return;
    }
    // Behind the part of the text not yet read; once a read has come back
    // empty there are no more reads.
    if (yy_current_buffer->eof_status != EOF_NOT_SEEN) return;
    // These bytes are already in the input buffer. With 10000 bytes and read_pos 8192, 1808 stay
    // and the new text follows them.
    lex_string.erase(0, read_pos);
    read_pos = 0;
    if (length != 0) lex_string.append(text, length);
}

void CMyLexer::ScanBytes(char *begin, char *end) {
    lex_string.clear();
    yy_scan_pos = begin;
    text_end = end;
}

void CMyLexer::SetKeywords(const char *const *word_lists) {
    const EditorWordLists given(word_lists);
    // Kept true also when a load runs out of memory half-way.
    struct Refresh {
        CMyLexer *lexer;
        ~Refresh() { lexer->KeywordsChanged(); }
    } refresh{this};
    for (int i = 0; i < 2; ++i) {
        if (given.lists[i] == nullptr) continue;
        LoadResult result;
        // Replaces this scanner's reference only; other holders of the old set keep it unchanged.
        keywords[i] = LoadShared(given.lists[i], result);
    }
}

void CMyLexer::ShareKeywordSets(SharedKeywordSet set0, SharedKeywordSet set1) noexcept {
    keywords[0] = std::move(set0);
    keywords[1] = std::move(set1);
    KeywordsChanged();
}

bool CMyLexer::IsKeyword(int set, const char *text) const {
    if (set != 0 && set != 1) return false;
    return keywords[set].ContainsUpperCased(text, std::strlen(text));
}

}  // namespace formulalex
