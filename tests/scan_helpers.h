// SPDX-License-Identifier: MIT
// Helpers shared by the scanner tests: scanning a case through a scanner
// object and printing tokens readably when a comparison fails.
#ifndef FORMULALEX_TESTS_SCAN_HELPERS_H
#define FORMULALEX_TESTS_SCAN_HELPERS_H

#include <ostream>
#include <string>
#include <vector>

#include "case_tables.h"
#include "scanner/scanner.h"

namespace cases {

inline bool operator==(const Tok &a, const Tok &b) { return a.code == b.code && a.text == b.text; }
inline std::ostream &operator<<(std::ostream &os, const Tok &t) {
    return os << TokenName(t.code) << " \"" << Escape(t.text) << "\"";
}

// gtest prints a failing case by its name and input, not as raw bytes.
inline void PrintTo(const ScanCase &c, std::ostream *os) {
    *os << c.name << ": \"" << Escape(c.input) << "\"";
}

// Pulls tokens until TOKEN_END (at most `limit`, so a fault cannot hang).
inline std::vector<Tok> ScanAll(formulalex::CMyLexer &lexer, std::size_t limit = 1u << 26) {
    std::vector<Tok> out;
    for (int code; out.size() < limit && (code = lexer.YYLex()) != TOKEN_END;)
        out.push_back({code, std::string(lexer.yytext, static_cast<std::size_t>(lexer.yyleng))});
    return out;
}

// The same through the exported tokenizer entry points: every token of a
// handle, and every token of a text on a handle of its own.
inline std::vector<Tok> ScanHandle(void *handle, std::size_t limit = 1u << 26) {
    std::vector<Tok> out;
    for (int code; out.size() < limit && (code = YYLex(handle)) != TOKEN_END;)
        out.push_back(
            {code, std::string(YYText(handle), static_cast<std::size_t>(YYLeng(handle)))});
    return out;
}
inline std::vector<Tok> ScanExports(const std::string &text) {
    void *handle = LexInit();
    SetLexString(handle, text.c_str());
    std::vector<Tok> out = ScanHandle(handle);
    LexUninit(handle);
    return out;
}

// Sets a scanner up for a case as Lex does: text, keyword lists, start
// condition.
inline void Prepare(formulalex::CMyLexer &lexer, const ScanCase &c) {
    lexer.SetLexString(c.input.c_str());
    const char *lists[2] = {c.words0, c.words1};
    lexer.SetKeywords(lists);
    if (c.start == kComment) lexer.BeginComment();
    if (c.start == kString) lexer.BeginString();
}

// A scanner that hands out its text `chunk` bytes at a time, to move the
// read boundaries around.
class ChunkedLexer : public formulalex::CMyLexer {
public:
    explicit ChunkedLexer(int chunk) : chunk_(chunk) {}
    int ReadInput(char *dest, std::int32_t *count_out, std::int32_t max) override {
        return CMyLexer::ReadInput(dest, count_out, max < chunk_ ? max : chunk_);
    }

private:
    int chunk_;
};

}  // namespace cases

#endif
