// SPDX-License-Identifier: MIT
// The problem finder through its entry points: what it finds, where it
// places it and how it words it, the encoding it reads, and a misuse of the
// interface, which is harmless.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formulalex.h"

namespace {

// Deleter that lets a std::unique_ptr own a result. unique_ptr calls it only for a non-null
// pointer, so a null result from formulalex_check goes out of scope without any call to the free
// function.
struct Free {
    void operator()(formulalex_problems *p) const { formulalex_problems_free(p); }
};
using Problems = std::unique_ptr<formulalex_problems, Free>;

// Runs one check and hands the caller ownership of the result. Anything read through
// formulalex_problem_at points into that result, so the returned Problems has to outlive such
// pointers. The defaults suit a whole UTF-8 text; a case that continues another text passes its
// own condition.
Problems Check(const std::string &text, int encoding = FORMULALEX_UTF8,
               int condition = FORMULALEX_INITIAL) {
    // The length travels separately from the bytes, so a NUL inside the text reaches the finder as
    // data instead of ending the text.
    return Problems(formulalex_check(text.data(), text.size(), encoding, condition));
}

// A problem as one line: "offset+length line:char(byte) kind severity: message".
std::vector<std::string> Lines(const Problems &p) {
    std::vector<std::string> out;
    // The count of a null result is 0, so a null Problems yields an empty list here. Callers that
    // must tell it from a text without problems check the pointer first.
    for (std::size_t i = 0; i < formulalex_problem_count(p.get()); ++i) {
        const formulalex_problem &at = *formulalex_problem_at(p.get(), i);
        // Every field goes into the line, so one string comparison covers place, kind, severity
        // and wording together. Any severity other than the note value prints as "error".
        out.push_back(
            std::to_string(at.offset) + "+" + std::to_string(at.length) + " " +
            std::to_string(at.line) + ":" + std::to_string(at.char_column) + "(" +
            std::to_string(at.byte_column) + ") " + formulalex_problem_kind_name(at.kind) + " " +
            (at.severity == FORMULALEX_SEVERITY_NOTE ? "note" : "error") + ": " + at.message);
    }
    return out;
}

// One text with the way it is to be read and the exact lines that Lines() must give for it.
struct Case {
    const char *name;
    // Texts holding a NUL are built with an explicit length, as in std::string("A\0@", 3);
    // converted from the bare literal, the text would stop after "A".
    std::string text;
    int encoding;
    // Where the scan starts: FORMULALEX_INITIAL for a text of its own, the string or comment
    // condition for one that continues an earlier text. It also decides whether leading bytes such
    // as a byte-order mark count as a mark or as text.
    int condition;
    // Compared as a whole list, so the order matters and an extra problem fails too. The order is
    // not simply by offset: an unterminated comment opened at offset 0 is listed after a NUL at
    // offset 2.
    std::vector<std::string> expected;
};

TEST(Check, FindsPlacesAndWordsEachKindOfProblem) {
    // Two bytes but one character, so the two columns drift apart after it. Behind a three-byte
    // mark, the @ that follows is at offset 5 but column 2 and byte column 3: the mark counts in
    // the offset, not in the columns.
    const std::string gbk_zhong = "\xD6\xD0";  // 中 in GBK
    // Some literals are split right after a hex escape, as in "\x8C" "5)". A hex escape takes
    // every hex digit that follows it, so an unsplit "\x8C5" would be read as one oversized
    // escape.
    const std::vector<Case> cases = {
        {"no problems", "MA5:=MA(C,5);\n", FORMULALEX_UTF8, FORMULALEX_INITIAL, {}},
        {"invalid tokens, their text quoted readably",
         "A@ 5DAYS \x80\t\\",
         FORMULALEX_UTF8,
         FORMULALEX_INITIAL,
         {"1+1 1:2(2) invalid-token error: invalid token \"@\"",
          "3+5 1:4(4) invalid-token error: invalid token \"5DAYS\"",
          "9+1 1:10(10) invalid-token error: invalid token \"\\x80\"",
          "11+1 1:12(12) invalid-token error: invalid token \"\\\\\""}},
        {"a NUL is a problem of its own, and scanning goes on",
         std::string("A\0@", 3),
         FORMULALEX_UTF8,
         FORMULALEX_INITIAL,
         {"1+1 1:2(2) nul-byte error: NUL byte",
          "2+1 1:3(3) invalid-token error: invalid token \"@\""}},
        {"a NUL inside a comment leaves it open; the open comment comes last",
         std::string("{a\0b\n@", 6),
         FORMULALEX_UTF8,
         FORMULALEX_INITIAL,
         {"2+1 1:3(3) nul-byte error: NUL byte",
          "0+0 1:1(1) open-comment error: unterminated comment: runs to the end of the text"}},
        {"a string ended by its line feed, placed on its quote",
         "X:='ab\n",
         FORMULALEX_UTF8,
         FORMULALEX_INITIAL,
         {"3+0 1:4(4) string-line-end error: unterminated string: the line feed ends it"}},
        {"a string left open at the end",
         "X:=\"ab",
         FORMULALEX_UTF8,
         FORMULALEX_INITIAL,
         {"3+0 1:4(4) open-string error: unterminated string: runs to the end of the text"}},
        {"a line comment opens nothing", "A//{'", FORMULALEX_UTF8, FORMULALEX_INITIAL, {}},
        {"begun inside a string: its quote is before the text",
         "ab\ncd",
         FORMULALEX_UTF8,
         FORMULALEX_IN_STRING,
         {"0+0 1:1(1) string-line-end error: unterminated string: the line feed ends it"}},
        {"begun inside a comment that stays open",
         "ab",
         FORMULALEX_UTF8,
         FORMULALEX_IN_COMMENT,
         {"0+0 1:1(1) open-comment error: unterminated comment: runs to the end of the text"}},
        {"columns in characters and in bytes; lines end at LF, CR and CR LF",
         "\xE4\xB8\xAD @\r\n@\r@",
         FORMULALEX_UTF8,
         FORMULALEX_INITIAL,
         {"4+1 1:3(5) invalid-token error: invalid token \"@\"",
          "7+1 2:1(1) invalid-token error: invalid token \"@\"",
          "9+1 3:1(1) invalid-token error: invalid token \"@\""}},
        {"a byte-order mark is no column of the first line",
         "\xEF\xBB\xBF@\n@",
         FORMULALEX_UTF8,
         FORMULALEX_INITIAL,
         {"3+1 1:1(1) invalid-token error: invalid token \"@\"",
          "5+1 2:1(1) invalid-token error: invalid token \"@\""}},
        {"nor in GBK",
         "\xEF\xBB\xBF" + gbk_zhong + "@",
         FORMULALEX_GBK,
         FORMULALEX_INITIAL,
         {"5+1 1:2(3) invalid-token error: invalid token \"@\""}},
        {"but text where the scan continues another text",
         "\xEF\xBB\xBF}@",
         FORMULALEX_UTF8,
         FORMULALEX_IN_COMMENT,
         {"4+1 1:3(5) invalid-token error: invalid token \"@\""}},
        {"GBK: a `}` that is also a trail byte gets a note",
         "{" + gbk_zhong + "\xB0}@",
         FORMULALEX_GBK,
         FORMULALEX_INITIAL,
         {"4+1 1:3(5) brace-in-character note: `}` ends the comment here; it is also the "
          "second byte of a two-byte character",
          "5+1 1:4(6) invalid-token error: invalid token \"@\""}},
        {"read as UTF-8 the same bytes get no note",
         "{" + gbk_zhong + "\xB0}",
         FORMULALEX_UTF8,
         FORMULALEX_INITIAL,
         {}},
        {"a guess of GBK says so first, at the first byte that is not UTF-8",
         "A:=1;\n" + gbk_zhong + "@",
         FORMULALEX_ENCODING_GUESS,
         FORMULALEX_INITIAL,
         {"6+1 2:1(1) not-utf8 note: not UTF-8 (the byte \\xD6): the text is read as GBK",
          "8+1 2:2(3) invalid-token error: invalid token \"@\""}},
        {"a guess of UTF-8 says nothing",
         "\xE4\xB8\xAD @",
         FORMULALEX_ENCODING_GUESS,
         FORMULALEX_INITIAL,
         {"4+1 1:3(5) invalid-token error: invalid token \"@\""}},
        {"the empty text", "", FORMULALEX_ENCODING_GUESS, FORMULALEX_IN_STRING, {}},
        {"UTF-8: full-width punctuation in a name, each character on its own bytes",
         "MA(C\xEF\xBC\x8C"
         "5)\xEF\xBC\x9B\nCROSS\xEF\xBC\x88MA5,MA10\xEF\xBC\x89",
         FORMULALEX_UTF8,
         FORMULALEX_INITIAL,
         {"4+3 1:5(5) full-width error: full-width \"\xEF\xBC\x8C\" (U+FF0C): did you mean \",\"?",
          "9+3 1:8(10) full-width error: full-width \"\xEF\xBC\x9B\" (U+FF1B): did you mean "
          "\";\"?",
          "18+3 2:6(6) full-width error: full-width \"\xEF\xBC\x88\" (U+FF08): did you mean "
          "\"(\"?",
          "29+3 2:15(17) full-width error: full-width \"\xEF\xBC\x89\" (U+FF09): did you mean "
          "\")\"?"}},
        {"GBK: the same characters, read as GBK, and the ideographic space",
         "MA(C\xA3\xAC"
         "5)\xA3\xBB\xA1\xA1X\xA3\xBA=1",
         FORMULALEX_GBK,
         FORMULALEX_INITIAL,
         {"4+2 1:5(5) full-width error: full-width \"\xEF\xBC\x8C\" (U+FF0C): did you mean \",\"?",
          "8+2 1:8(9) full-width error: full-width \"\xEF\xBC\x9B\" (U+FF1B): did you mean "
          "\";\"?",
          "10+2 1:9(11) full-width error: ideographic space (U+3000): did you mean \" \"?",
          "13+2 1:11(14) full-width error: full-width \"\xEF\xBC\x9A\" (U+FF1A): did you mean "
          "\":\"?"}},
        {"after a number: the character split between invalid tokens is one problem",
         "5\xEF\xBC\x8C",
         FORMULALEX_UTF8,
         FORMULALEX_INITIAL,
         {"0+3 1:1(1) invalid-token error: invalid token \"5\\xEF\\xBC\"",
          "1+3 1:2(2) full-width error: full-width \"\xEF\xBC\x8C\" (U+FF0C): did you mean \",\"?",
          "3+1 1:2(4) invalid-token error: invalid token \"\\x8C\""}},
        {"in strings and comments, and in Chinese names, full-width text is no problem",
         "\xE5\x9D\x87\xE7\xBA\xBF:=1;DRAWTEXT(1,L,'\xEF\xBC\x8C');{\xEF\xBC\x9A}//\xEF\xBC\x9B",
         FORMULALEX_UTF8,
         FORMULALEX_INITIAL,
         {}},
        {"UTF-8: a brace taken by the odd-length rule gets a note",
         "X:=1;\xE9\x87\x91{\xE4\xB9\xB0\xE7\x82\xB9}",
         FORMULALEX_UTF8,
         FORMULALEX_INITIAL,
         {"8+1 1:7(9) brace-in-character note: `{` opens no comment here: it is taken as the "
          "second byte of a two-byte character",
          "15+1 1:10(16) invalid-token error: invalid token \"}\""}},
        {"a `}` too, which is then no invalid token",
         "\xE9\x87\x91}",
         FORMULALEX_UTF8,
         FORMULALEX_INITIAL,
         {"3+1 1:2(4) brace-in-character note: `}` is taken here as the second byte of a "
          "two-byte character"}},
        {"read as GBK, the same bytes are characters of their own: no note",
         "X:=1;\xE9\x87\x91{",
         FORMULALEX_GBK,
         FORMULALEX_INITIAL,
         {}},
        {"a UTF-16 text is that one problem, little-endian",
         std::string("\xFF\xFEM\0A\0:\0=\0@\0", 12),
         FORMULALEX_ENCODING_GUESS,
         FORMULALEX_INITIAL,
         {"0+2 1:1(1) utf16-text error: UTF-16 text: save it as UTF-8 or GBK"}},
        {"or big-endian, whatever the encoding asked",
         std::string("\xFE\xFF\0M\0A", 6),
         FORMULALEX_UTF8,
         FORMULALEX_INITIAL,
         {"0+2 1:1(1) utf16-text error: UTF-16 text: save it as UTF-8 or GBK"}},
        {"but only at the start of a whole text",
         "\xFF\xFE",
         FORMULALEX_UTF8,
         FORMULALEX_IN_COMMENT,
         {"0+0 1:1(1) open-comment error: unterminated comment: runs to the end of the text"}},
    };
    for (const Case &c : cases) {
        const Problems p = Check(c.text, c.encoding, c.condition);
        // ASSERT leaves the whole test at the first null result, so the cases after it do not run;
        // the EXPECT lines below let the loop go on.
        ASSERT_TRUE(p) << c.name;
        // A check that ran out of memory also has a count of 0. Without this line it would pass
        // for the cases that expect no problems.
        EXPECT_EQ(formulalex_problems_error(p.get()), nullptr) << c.name;
        EXPECT_EQ(Lines(p), c.expected) << c.name;
    }
}

// A guess follows the bytes: \xD6 opens a two-byte UTF-8 sequence, but \xD0 is no continuation
// byte, so the pair is read as GBK. An encoding that is asked for is reported back as asked, even
// where the bytes suit the other one. Each temporary result lives until its full expression ends,
// so get() is valid during the call.
TEST(Check, TellsTheEncodingItRead) {
    EXPECT_EQ(formulalex_problems_encoding(Check("\xE4\xB8\xAD", FORMULALEX_ENCODING_GUESS).get()),
              FORMULALEX_UTF8);
    EXPECT_EQ(formulalex_problems_encoding(Check("\xD6\xD0", FORMULALEX_ENCODING_GUESS).get()),
              FORMULALEX_GBK);
    EXPECT_EQ(formulalex_problems_encoding(Check("\xE4\xB8\xAD", FORMULALEX_GBK).get()),
              FORMULALEX_GBK);
    EXPECT_EQ(formulalex_problems_encoding(Check("\xD6\xD0", FORMULALEX_UTF8).get()),
              FORMULALEX_UTF8);
}

// The problems lie in one array, as the header says (the web package reads
// it as such), and every text is one line.
TEST(Check, ProblemsInOneArrayAndMessagesOnOneLine) {
    // Mixes several sources of problems with bytes that would break a line if a message quoted
    // them raw: line feeds, a tab and an escape.
    const std::string text = "@\n\"a\nb\n\x01\n'\t\x1B";
    const Problems p = Check(text);
    const std::size_t n = formulalex_problem_count(p.get());
    // The loop below proves nothing on an empty result, so a minimum is required first. It is a
    // lower bound, which leaves the exact list to the table test above.
    ASSERT_GE(n, 4u);
    for (std::size_t i = 0; i < n; ++i) {
        // Each address must equal the first plus the index, which lets a reader walk the problems
        // with a plain pointer.
        EXPECT_EQ(formulalex_problem_at(p.get(), i), formulalex_problem_at(p.get(), 0) + i);
        EXPECT_EQ(
            std::string(formulalex_problem_at(p.get(), i)->message).find_first_of("\n\r\t\x1B"),
            std::string::npos);
    }
    // The index equal to the count is already out of range and gives null, not a one-past-the-end
    // pointer.
    EXPECT_EQ(formulalex_problem_at(p.get(), n), nullptr);
}

TEST(Check, MisuseIsHarmless) {
    // A null text is refused only when its length is not zero; with length 0, further down, it is
    // the empty text and gives a real result. Refused arguments give a null result, whereas a
    // failure during the check gives a result that carries an error message.
    EXPECT_EQ(formulalex_check(nullptr, 1, FORMULALEX_UTF8, FORMULALEX_INITIAL), nullptr);
    EXPECT_EQ(formulalex_check("A", 1, 3, FORMULALEX_INITIAL), nullptr);
    EXPECT_EQ(formulalex_check("A", 1, -1, FORMULALEX_INITIAL), nullptr);
    EXPECT_EQ(formulalex_check("A", 1, FORMULALEX_UTF8, 3), nullptr);
    const Problems empty(formulalex_check(nullptr, 0, FORMULALEX_UTF8, FORMULALEX_INITIAL));
    ASSERT_TRUE(empty);
    EXPECT_EQ(formulalex_problem_count(empty.get()), 0u);
    EXPECT_EQ(formulalex_problem_count(nullptr), 0u);
    EXPECT_EQ(formulalex_problem_at(nullptr, 0), nullptr);
    EXPECT_EQ(formulalex_problems_encoding(nullptr), 0);
    EXPECT_EQ(formulalex_problems_error(nullptr), nullptr);
    // Nothing to compare here: the call passes by returning.
    formulalex_problems_free(nullptr);
    // A length past what memory holds: the text is never read, and the
    // result says why there is nothing.
    const Problems huge(
        formulalex_check("abc", SIZE_MAX, FORMULALEX_ENCODING_GUESS, FORMULALEX_INITIAL));
    // Only three bytes stand behind the pointer, so the claimed length must fail before any of
    // them is scanned. The result is non-null because it has to carry the message checked below.
    ASSERT_TRUE(huge);
    EXPECT_EQ(formulalex_problem_count(huge.get()), 0u);
    EXPECT_STREQ(formulalex_problems_error(huge.get()), "out of dynamic memory in SetText()");
    EXPECT_STREQ(formulalex_problem_kind_name(FORMULALEX_PROBLEM_NUL_BYTE), "nul-byte");
    // The count is one past the last kind, so it and -1 test both ends of the range; outside it
    // the name is "?", not null.
    EXPECT_STREQ(formulalex_problem_kind_name(FORMULALEX_PROBLEM_KIND_COUNT), "?");
    EXPECT_STREQ(formulalex_problem_kind_name(-1), "?");
}

// Every kind has its own name, and the table's severity is the one the
// finder reports (the not-utf8 and brace notes above, the errors).
TEST(Check, EveryKindHasItsOwnName) {
    std::vector<std::string> names;
// Expanded once for each row of the table, so names holds the rows in table order. The macro
// brings its own semicolon, which is why the use below has none.
#define FORMULALEX_KIND_NAME_(kind, value, name, severity) names.push_back(name);
    FORMULALEX_PROBLEM_TABLE(FORMULALEX_KIND_NAME_)
#undef FORMULALEX_KIND_NAME_
    ASSERT_EQ(names.size(), static_cast<std::size_t>(FORMULALEX_PROBLEM_KIND_COUNT));
    // Uses the kind's value as the index into names, so this also requires the table to list its
    // kinds in order from 0 without gaps.
    for (int kind = 0; kind < FORMULALEX_PROBLEM_KIND_COUNT; ++kind) {
        EXPECT_EQ(formulalex_problem_kind_name(kind), names[static_cast<std::size_t>(kind)]);
        // Comparing only with lower kinds meets each pair once: kind 2 is checked against 0 and 1,
        // kind 0 against nothing.
        for (int other = 0; other < kind; ++other)
            EXPECT_NE(names[static_cast<std::size_t>(kind)],
                      names[static_cast<std::size_t>(other)]);
    }
}

}  // namespace
