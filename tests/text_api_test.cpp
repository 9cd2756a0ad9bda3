// SPDX-License-Identifier: MIT
// The library's encoding rules through their entry points, and the places
// and start conditions a scanner reports.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formulalex.h"

namespace {

// For text that is UTF-8 throughout, the reported offset is the text's size; otherwise it is where
// the first ill-formed sequence begins, not the byte that breaks it. In the cut-short case, E4 B8
// AD fills offsets 0 to 2, so the unfinished E4 B8 is reported at 3.
TEST(Encodings, TheGuessNamesTheFirstByteThatIsNotUtf8) {
    struct Case {
        std::string text;
        int encoding;
        std::size_t first_invalid;
    } cases[] = {
        {"", FORMULALEX_UTF8, 0},
        {"MA5:=1;", FORMULALEX_UTF8, 7},
        {"\xE4\xB8\xAD\xF0\x9F\x98\x80", FORMULALEX_UTF8, 7},
        {"AB\xD6\xD0", FORMULALEX_GBK, 2},
        {"\xE4\xB8\xAD\xE4\xB8", FORMULALEX_GBK, 3},  // cut short at the end
        {"\xC0\x80", FORMULALEX_GBK, 0},              // an overlong form
        {"\xED\xA0\x80", FORMULALEX_GBK, 0},          // a surrogate
        {"A\xF4\x90\x80\x80", FORMULALEX_GBK, 1},     // above U+10FFFF
    };
    for (const Case &c : cases) {
        // No case expects 99, so a call that left the offset unset would fail.
        std::size_t at = 99;
        EXPECT_EQ(formulalex_guess_encoding(c.text.data(), c.text.size(), &at), c.encoding);
        EXPECT_EQ(at, c.first_invalid) << c.text;
    }
    // The offset is optional, and a null text is accepted with length 0.
    EXPECT_EQ(formulalex_guess_encoding(nullptr, 0, nullptr), FORMULALEX_UTF8);
}

// U+4E2D appears under both encodings, as three bytes in UTF-8 and two in GBK, so a mix-up of the
// two would show in the byte counts as well as the values.
TEST(Encodings, DecodeAndEncodeAreEachOthersInverse) {
    struct Case {
        std::string bytes;
        int encoding;
        unsigned long code_point;
    } cases[] = {
        {"A", FORMULALEX_UTF8, 'A'},
        {"\xE4\xB8\xAD", FORMULALEX_UTF8, 0x4E2D},
        {"\xF0\x9F\x98\x80", FORMULALEX_UTF8, 0x1F600},
        {"\xD6\xD0", FORMULALEX_GBK, 0x4E2D},
        {"\xB6\xCC", FORMULALEX_GBK, 0x77ED},
        {"A", FORMULALEX_GBK, 'A'},
    };
    for (const Case &c : cases) {
        unsigned long cp = 0;
        EXPECT_EQ(formulalex_decode(c.bytes.data(), c.bytes.size(), c.encoding, &cp),
                  c.bytes.size());
        EXPECT_EQ(cp, c.code_point);
        char out[4];
        // Fatal on a mismatch, because the next line reads that many bytes from the buffer.
        ASSERT_EQ(formulalex_encode(c.code_point, c.encoding, out), c.bytes.size());
        EXPECT_EQ(std::string(out, c.bytes.size()), c.bytes);
    }
}

// A bad sequence consumes one byte, not its whole length: E4 B8 in UTF-8 yields U+FFFD for E4
// alone, and decoding can go on at B8.
TEST(Encodings, ABytesThatBeginsNoCharacterIsOneReplacement) {
    for (const std::string &bytes :
         {std::string("\xFF"), std::string("\xE4\xB8"), std::string("\x80"), std::string("\xD6")}) {
        for (const int encoding : {FORMULALEX_UTF8, FORMULALEX_GBK}) {
            if (encoding == FORMULALEX_GBK && bytes == "\xE4\xB8") continue;  // a GBK character
            unsigned long cp = 0;
            EXPECT_EQ(formulalex_decode(bytes.data(), bytes.size(), encoding, &cp), 1u);
            EXPECT_EQ(cp, 0xFFFDu);
        }
    }
    char out[4];
    // Zero is the refusal in both directions: for a code point the encoding cannot hold, a
    // surrogate, a value above U+10FFFF, an encoding that is not a definite one, or an empty
    // input.
    EXPECT_EQ(formulalex_encode(0x1F600, FORMULALEX_GBK, out), 0u)
        << "GBK holds nothing above U+FFFF";
    EXPECT_EQ(formulalex_encode(0xD800, FORMULALEX_UTF8, out), 0u);
    EXPECT_EQ(formulalex_encode(0x110000, FORMULALEX_UTF8, out), 0u);
    EXPECT_EQ(formulalex_decode("A", 1, FORMULALEX_ENCODING_GUESS, nullptr), 0u);
    EXPECT_EQ(formulalex_decode("A", 0, FORMULALEX_UTF8, nullptr), 0u);
    EXPECT_EQ(formulalex_encode('A', 7, out), 0u);
}

// The readable form of a text, a character at a time.
std::string Readable(const std::string &bytes, int encoding) {
    std::string out;
    // Sixteen bytes hold a four-byte character with each byte escaped as four characters, such as
    // \xE2.
    char piece[16];
    for (std::size_t i = 0, written = 0; i < bytes.size();) {
        const std::size_t taken =
            formulalex_readable_char(bytes.data() + i, bytes.size() - i, encoding, piece, &written);
        EXPECT_GT(taken, 0u);
        EXPECT_LE(written, sizeof piece);
        // The piece is appended by its reported length, so nothing here relies on a closing NUL.
        out.append(piece, written);
        i += taken;
    }
    return out;
}

// The backslash is doubled so that an escape cannot be confused with the same characters in the
// text. Well-formed characters are escaped too when they are invisible or reorder the line, as C2
// 85 (U+0085) is. The result is UTF-8 whatever the input: GBK D6 D0 comes out as E4 B8 AD.
TEST(Encodings, TheReadableFormKeepsAnyTextOnOneVisibleLine) {
    EXPECT_EQ(Readable("a\\b\tc\r\nd", FORMULALEX_UTF8), "a\\\\b\\tc\\r\\nd");
    EXPECT_EQ(Readable("\x01\x7F\xC2\x85", FORMULALEX_UTF8), "\\x01\\x7F\\xC2\\x85");
    EXPECT_EQ(Readable("\xE2\x80\xAE", FORMULALEX_UTF8), "\\xE2\\x80\\xAE")
        << "right-to-left override";
    EXPECT_EQ(Readable("\xEF\xBB\xBF", FORMULALEX_UTF8), "\\xEF\\xBB\\xBF")
        << "the byte-order mark";
    EXPECT_EQ(Readable("\xE4\xB8\xAD\xFF", FORMULALEX_UTF8), "\xE4\xB8\xAD\\xFF");
    EXPECT_EQ(Readable("\xD6\xD0\xFF", FORMULALEX_GBK), "\xE4\xB8\xAD\\xFF");
    // Starts at a nonzero value to show that a refused encoding also resets the count.
    std::size_t written = 5;
    char piece[16];
    EXPECT_EQ(formulalex_readable_char("A", 1, 9, piece, &written), 0u);
    EXPECT_EQ(written, 0u);
}

// Owns one handle, so each case starts with a fresh scanner and a failed ASSERT, which leaves the
// test early, still frees it.
struct Scanner {
    formulalex_scanner *s = formulalex_create();
    ~Scanner() { formulalex_destroy(s); }
    void Drain() {
        while (formulalex_next(s, nullptr, nullptr) != TOKEN_END) {
        }
    }
};

// An unclosed brace carries over a line feed, while an open string does not. The case with a NUL
// gives its length, 4, explicitly, since a plain literal would stop at the NUL; the comment stays
// open past it.
TEST(ScannerPlaces, TheConditionWhereTheNextTextWouldBegin) {
    struct Case {
        std::string text;
        int begun_in, ends_in;
    } cases[] = {
        {"A:=1;", FORMULALEX_INITIAL, FORMULALEX_INITIAL},
        {"A:={note", FORMULALEX_INITIAL, FORMULALEX_IN_COMMENT},
        {"A:={note\n", FORMULALEX_INITIAL, FORMULALEX_IN_COMMENT},
        {"A:='text", FORMULALEX_INITIAL, FORMULALEX_IN_STRING},
        {"A:='text\n", FORMULALEX_INITIAL, FORMULALEX_INITIAL},  // a string ends at its line feed
        {"A//{", FORMULALEX_INITIAL, FORMULALEX_INITIAL},
        {std::string("{a\0b", 4), FORMULALEX_INITIAL, FORMULALEX_IN_COMMENT},
        {"note}A", FORMULALEX_IN_COMMENT, FORMULALEX_INITIAL},
        {"text", FORMULALEX_IN_STRING, FORMULALEX_IN_STRING},
        {"", FORMULALEX_IN_COMMENT, FORMULALEX_IN_COMMENT},
    };
    for (const Case &c : cases) {
        Scanner s;
        ASSERT_EQ(formulalex_set_text(s.s, c.text.data(), c.text.size()), 0);
        ASSERT_EQ(formulalex_begin(s.s, c.begun_in), 0);
        // Checked before any token is read: the condition is already the one given to begin.
        EXPECT_EQ(formulalex_current_condition(s.s), c.begun_in);
        s.Drain();
        EXPECT_EQ(formulalex_current_condition(s.s), c.ends_in) << c.text;
    }
    EXPECT_EQ(formulalex_current_condition(nullptr), -1);
}

TEST(ScannerPlaces, LinesAndColumnsInEitherOrder) {
    Scanner s;
    const std::string text = "\xE4\xB8\xAD:=1;\r\nB\rC\n";
    ASSERT_EQ(formulalex_set_text(s.s, text.data(), text.size()), 0);
    s.Drain();
    struct Want {
        std::size_t offset, line, char_column, byte_column;
    } wants[] = {{0, 1, 1, 1}, {1, 1, 1, 2},  {3, 1, 2, 4},  {7, 1, 6, 8},  {8, 1, 7, 9},
                 {9, 2, 1, 1}, {10, 2, 2, 2}, {11, 3, 1, 1}, {13, 4, 1, 1}, {99, 4, 1, 1}};
    // The second pass asks from the last offset down, so an answer may not depend on the earlier
    // questions having had smaller offsets.
    for (const bool backwards : {false, true}) {
        for (std::size_t k = 0; k < std::size(wants); ++k) {
            const Want &w = wants[backwards ? std::size(wants) - 1 - k : k];
            formulalex_place place{};
            ASSERT_EQ(formulalex_locate(s.s, w.offset, FORMULALEX_UTF8, &place), 0);
            EXPECT_EQ(place.line, w.line) << w.offset;
            EXPECT_EQ(place.char_column, w.char_column) << w.offset;
            EXPECT_EQ(place.byte_column, w.byte_column) << w.offset;
        }
    }
    formulalex_place place{};
    EXPECT_EQ(formulalex_locate(s.s, 0, FORMULALEX_ENCODING_GUESS, &place), -1);
    EXPECT_EQ(formulalex_locate(s.s, 0, FORMULALEX_UTF8, nullptr), -1);
    EXPECT_EQ(formulalex_locate(nullptr, 0, FORMULALEX_UTF8, &place), -1);
}

// Offset 4 is B, after a three-byte mark and A. In a whole text the mark takes no column, giving 2
// and 2; in a continued one it counts as a character of three bytes, giving 3 and 5.
TEST(ScannerPlaces, AMarkGivenAsATokenIsNoColumn) {
    const std::string text =
        "\xEF\xBB\xBF"
        "AB";
    for (const bool continued : {false, true}) {
        Scanner s;
        ASSERT_EQ(formulalex_set_text(s.s, text.data(), text.size()), 0);
        // Calling begin makes the text a continuation, even though the condition it names is
        // INITIAL.
        if (continued) formulalex_begin(s.s, FORMULALEX_INITIAL);
        s.Drain();
        formulalex_place place{};
        ASSERT_EQ(formulalex_locate(s.s, 4, FORMULALEX_UTF8, &place), 0);
        EXPECT_EQ(place.char_column, continued ? 3u : 2u);
        EXPECT_EQ(place.byte_column, continued ? 5u : 2u);
    }
}

}  // namespace
