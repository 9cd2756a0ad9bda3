// SPDX-License-Identifier: MIT
// Shared tables of scanning cases: (start condition, keyword lists, input
// bytes) and the exact tokens expected.  Plain C++ with no test framework,
// so every test program, native or cross-built, runs the same cases.
#ifndef FORMULALEX_TESTS_CASE_TABLES_H
#define FORMULALEX_TESTS_CASE_TABLES_H

#include <string>
#include <vector>

#include "formulalex.h"
#include "support/start_conditions.h"

namespace cases {

struct Tok {
    int code;
    std::string text;
};

struct ScanCase {
    const char *name;
    Start start;
    std::string input;  // may hold a NUL: scanning stops there
    std::vector<Tok> expected;
    const char *words0;  // keyword lists; null on the tokenizer road
    const char *words1;
};

// The style each byte gets from a list of tokens: the token's code.
inline std::vector<unsigned char> StylesOf(const std::vector<Tok> &tokens) {
    std::vector<unsigned char> styles;
    for (const Tok &t : tokens)
        styles.insert(styles.end(), t.text.size(), static_cast<unsigned char>(t.code));
    return styles;
}

// The grammar: every rule, the overlaps between rules, strings, comments,
// operators, marks, blanks and stray bytes, in all three start conditions.
const std::vector<ScanCase> &GrammarCases();

// Names against keyword sets.
const std::vector<ScanCase> &KeywordCases();

// Texts scanned whole from their first byte that begin with UTF-8's
// byte-order mark (or nearly), as every entry point scans a text, a
// document from its start, or its first piece: the mark is a TOKEN_SPACE
// token in INITIAL, and text in a string or comment.  (A C++ host's own
// CMyLexer that reads through ReadInput scans the bytes as they come.)
const std::vector<ScanCase> &MarkCases();

// Styling resumed from the style of the byte before the range: the text
// kResumeText and its tokens when that style is `initial_style` (a comment
// and a string resume inside themselves; every other style from INITIAL).
inline constexpr const char kResumeText[] = "ab'c}d";
const std::vector<Tok> &ResumedTokens(int initial_style);

// The name of a token code ("TOKEN_NAME"), or "?" when out of range.
const char *TokenName(int code);

// A readable form of bytes for failure messages: \xNN for bytes outside
// printable ASCII, \n, \r, \t.
std::string Escape(const std::string &bytes);

}  // namespace cases

#endif
