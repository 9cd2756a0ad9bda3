// SPDX-License-Identifier: MIT
// The scanner API (formulalex_*), through the shared library: counted texts
// with NULs, keyword lists under both rules, start conditions and reset,
// offsets that tile the text, the error after a failure, null handles.
#include <gtest/gtest.h>

#include <cstring>
#include <cstdint>
#include <string>
#include <vector>

#include "address_space_limit.h"
#include "scan_helpers.h"
#include "scanner/text_scanner.h"
#include "formulalex.h"

using namespace cases;

// The library's own token, compared and printed here: lookup finds these
// beside it, in its namespace.
namespace formulalex {
bool operator==(const TokenSpan &a, const TokenSpan &b) {
    return a.code == b.code && a.offset == b.offset && a.length == b.length;
}
std::ostream &operator<<(std::ostream &os, const TokenSpan &s) {
    return os << cases::TokenName(s.code) << " @" << s.offset << "+" << s.length;
}
}  // namespace formulalex

namespace {

using Span = formulalex::TokenSpan;

struct Scanner {
    formulalex_scanner *s = formulalex_create();
    ~Scanner() { formulalex_destroy(s); }
    // Every token up to the end, which must be TOKEN_END at the text's
    // length, twice.
    std::vector<Span> All(std::size_t text_length) {
        std::vector<Span> out;
        std::size_t offset = 0, length = 0;
        for (int code;
             out.size() < 100000 && (code = formulalex_next(s, &offset, &length)) != TOKEN_END;)
            out.push_back({code, offset, length});
        EXPECT_EQ(offset, text_length);
        EXPECT_EQ(length, 0u);
        EXPECT_EQ(formulalex_next(s, nullptr, nullptr), TOKEN_END);
        return out;
    }
};

// The tokens tile the text, and each one's bytes are its text.
std::vector<Tok> TextsOf(const std::string &text, const std::vector<Span> &spans) {
    std::vector<Tok> out;
    std::size_t at = 0;
    for (const Span &s : spans) {
        EXPECT_EQ(s.offset, at) << "tokens must tile the text";
        EXPECT_GT(s.length, 0u);
        out.push_back({s.code, text.substr(s.offset, s.length)});
        at = s.offset + s.length;
    }
    EXPECT_EQ(at, text.size());
    return out;
}

TEST(ScannerApi, CaseTablesWithOffsetsThatTileTheText) {
    for (const auto *table : {&GrammarCases(), &KeywordCases()}) {
        for (const ScanCase &c : *table) {
            // A NUL ends the text of these cases; here it is a token (below).
            if (c.input.find('\0') != std::string::npos) continue;
            Scanner s;
            ASSERT_EQ(formulalex_set_keywords(s.s, 0, c.words0, FORMULALEX_WORDS_AS_WRITTEN), 0);
            ASSERT_EQ(formulalex_set_keywords(s.s, 1, c.words1, FORMULALEX_WORDS_AS_WRITTEN), 0);
            ASSERT_EQ(formulalex_set_text(s.s, c.input.data(), c.input.size()), 0);
            ASSERT_EQ(formulalex_begin(s.s, c.start), 0);
            EXPECT_EQ(TextsOf(c.input, s.All(c.input.size())), c.expected) << c.name;
        }
    }
}

// A text given by formulalex_set_text is whole: begun in INITIAL without
// formulalex_begin, its byte-order mark is a TOKEN_SPACE token, in batches
// as one by one.  formulalex_begin, even to INITIAL, says that it continues
// another text, and then the mark is text.
TEST(ScannerApi, MarkCasesAsWholeTexts) {
    for (const ScanCase &c : MarkCases()) {
        for (const std::size_t capacity : {1, 4096}) {
            Scanner s;
            ASSERT_EQ(formulalex_set_text(s.s, c.input.data(), c.input.size()), 0);
            if (c.start != kInitial) {
                ASSERT_EQ(formulalex_begin(s.s, c.start), 0);
            }
            std::vector<Span> spans;
            std::vector<unsigned char> codes(capacity);
            std::vector<std::size_t> offsets(capacity), lengths(capacity);
            while (const std::size_t n = formulalex_next_tokens(s.s, codes.data(), offsets.data(),
                                                                lengths.data(), capacity))
                for (std::size_t i = 0; i < n; ++i)
                    spans.push_back({codes[i], offsets[i], lengths[i]});
            EXPECT_EQ(TextsOf(c.input, spans), c.expected) << c.name << ", capacity " << capacity;
        }
    }
    const std::string marked = "\xEF\xBB\xBF{c}";
    Scanner s;
    ASSERT_EQ(formulalex_set_text(s.s, marked.data(), marked.size()), 0);
    ASSERT_EQ(formulalex_begin(s.s, FORMULALEX_INITIAL), 0);
    EXPECT_EQ(TextsOf(marked, s.All(marked.size())),
              (std::vector<Tok>{{TOKEN_NAME, "\xEF\xBB\xBF{c"}, {TOKEN_INVALID, "}"}}));
    // The same scanner, given the text again, takes it as whole again.
    ASSERT_EQ(formulalex_set_text(s.s, marked.data(), marked.size()), 0);
    EXPECT_EQ(TextsOf(marked, s.All(marked.size())).front(), (Tok{TOKEN_SPACE, "\xEF\xBB\xBF"}));
}

// The batch call against the one-token call: a scanner set up for a case
// (its NULs now tokens), then every token through formulalex_next_tokens
// with `capacity`, or alternating the two calls.
std::vector<Span> Batched(const ScanCase &c, std::size_t capacity, bool alternate) {
    Scanner s;
    formulalex_set_keywords(s.s, 0, c.words0, FORMULALEX_WORDS_AS_WRITTEN);
    formulalex_set_keywords(s.s, 1, c.words1, FORMULALEX_WORDS_AS_WRITTEN);
    formulalex_set_text(s.s, c.input.data(), c.input.size());
    formulalex_begin(s.s, c.start);
    std::vector<Span> out;
    std::vector<unsigned char> codes(capacity, 0xEE);
    std::vector<std::size_t> offsets(capacity), lengths(capacity);
    for (int turn = 0; out.size() < 100000; ++turn) {
        if (alternate && turn % 2 == 1) {
            std::size_t offset = 0, length = 0;
            const int code = formulalex_next(s.s, &offset, &length);
            if (code == TOKEN_END) break;
            out.push_back({code, offset, length});
            continue;
        }
        const std::size_t n =
            formulalex_next_tokens(s.s, codes.data(), offsets.data(), lengths.data(), capacity);
        EXPECT_LE(n, capacity);
        if (n == 0) break;
        for (std::size_t i = 0; i < n; ++i) out.push_back({codes[i], offsets[i], lengths[i]});
    }
    EXPECT_EQ(formulalex_next_tokens(s.s, codes.data(), nullptr, nullptr, capacity), 0u)
        << "0 at the end, on every call";
    return out;
}

TEST(ScannerApi, BatchesGiveExactlyTheTokensOfNext) {
    for (const auto *table : {&GrammarCases(), &KeywordCases()}) {
        for (const ScanCase &c : *table) {
            const std::vector<Span> one_by_one = Batched(c, 1, true);
            EXPECT_FALSE(one_by_one.empty() && !c.input.empty()) << c.name;
            for (const std::size_t capacity : {1, 2, 7, 4096}) {
                EXPECT_EQ(Batched(c, capacity, false), one_by_one)
                    << c.name << ", capacity " << capacity;
                EXPECT_EQ(Batched(c, capacity, true), one_by_one)
                    << c.name << ", capacity " << capacity << ", mixed with next";
            }
        }
    }
}

TEST(ScannerApi, BatchesFillOnlyTheArraysGiven) {
    const std::string text("A\0{x}", 5);
    Scanner s;
    formulalex_set_text(s.s, text.data(), text.size());
    unsigned char codes[8];
    std::size_t lengths[8] = {};
    ASSERT_EQ(formulalex_next_tokens(s.s, codes, nullptr, lengths, 2), 2u);
    EXPECT_EQ(codes[0], TOKEN_NAME);
    EXPECT_EQ(codes[1], TOKEN_INVALID);
    EXPECT_EQ(lengths[1], 1u);
    std::size_t offsets[8] = {};
    ASSERT_EQ(formulalex_next_tokens(s.s, codes, offsets, nullptr, 8), 3u);
    EXPECT_EQ(codes[0], TOKEN_COMMENT);
    EXPECT_EQ(offsets[0], 2u);
    EXPECT_EQ(codes[2], TOKEN_COMMENT_END);
    EXPECT_EQ(offsets[2], 4u);
    // Nothing to write into, or no room: 0, and the scan stays where it is.
    formulalex_set_text(s.s, "MA", 2);
    EXPECT_EQ(formulalex_next_tokens(s.s, nullptr, offsets, lengths, 8), 0u);
    EXPECT_EQ(formulalex_next_tokens(s.s, codes, offsets, lengths, 0), 0u);
    EXPECT_EQ(formulalex_next_tokens(nullptr, codes, offsets, lengths, 8), 0u);
    EXPECT_EQ(formulalex_next(s.s, nullptr, nullptr), TOKEN_NAME);
}

TEST(ScannerApi, NulIsAnInvalidByteAndScanningGoesOn) {
    // The start condition carries over a NUL: the comment goes on after it.
    const std::string text("A\0B{x\0y}\0", 9);
    Scanner s;
    ASSERT_EQ(formulalex_set_text(s.s, text.data(), text.size()), 0);
    EXPECT_EQ(s.All(text.size()), (std::vector<Span>{{TOKEN_NAME, 0, 1},
                                                     {TOKEN_INVALID, 1, 1},
                                                     {TOKEN_NAME, 2, 1},
                                                     {TOKEN_COMMENT, 3, 1},
                                                     {TOKEN_COMMENT, 4, 1},
                                                     {TOKEN_INVALID, 5, 1},
                                                     {TOKEN_COMMENT, 6, 1},
                                                     {TOKEN_COMMENT_END, 7, 1},
                                                     {TOKEN_INVALID, 8, 1}}));
    const std::string nuls(3, '\0');
    ASSERT_EQ(formulalex_set_text(s.s, nuls.data(), nuls.size()), 0);
    EXPECT_EQ(s.All(3), (std::vector<Span>{
                            {TOKEN_INVALID, 0, 1}, {TOKEN_INVALID, 1, 1}, {TOKEN_INVALID, 2, 1}}));
}

TEST(ScannerApi, KeywordListsUnderBothRules) {
    struct Case {
        int rule;
        const char *words;
        std::vector<int> codes;  // of the names ma, EMA, Ref, hhv
    };
    const int K1 = TOKEN_KEYWORD1, N = TOKEN_NAME;
    const Case cases[] = {
        // Upper-cased: any blanks separate, any case matches.
        {FORMULALEX_WORDS_UPPER_CASED, "ma\tema\r\n  ref", {K1, K1, K1, N}},
        // As written: single spaces separate and the case is kept, so the
        // lower-case entry matches nothing and the tab joins two words.
        {FORMULALEX_WORDS_AS_WRITTEN, "ma EMA\tREF", {N, N, N, N}},
        {FORMULALEX_WORDS_AS_WRITTEN, "MA EMA REF", {K1, K1, K1, N}},
    };
    const std::string text = "ma EMA Ref hhv";
    for (const Case &c : cases) {
        Scanner s;
        ASSERT_EQ(formulalex_set_keywords(s.s, 0, c.words, c.rule), 0);
        ASSERT_EQ(formulalex_set_keywords(s.s, 1, "HHV", c.rule), 0);
        formulalex_set_text(s.s, text.data(), text.size());
        std::vector<int> codes;
        for (const Span &t : s.All(text.size()))
            if (t.code != TOKEN_SPACE) codes.push_back(t.code);
        std::vector<int> want = c.codes;
        want.back() = TOKEN_KEYWORD2;  // hhv, from set 1
        EXPECT_EQ(codes, want) << c.words;
    }
    Scanner s;
    EXPECT_EQ(formulalex_set_keywords(s.s, 2, "MA", FORMULALEX_WORDS_AS_WRITTEN), -1);
    EXPECT_EQ(formulalex_set_keywords(s.s, -1, "MA", FORMULALEX_WORDS_AS_WRITTEN), -1);
    EXPECT_EQ(formulalex_set_keywords(s.s, 0, "MA", 7), -1);
    // A null list empties the set.
    ASSERT_EQ(formulalex_set_keywords(s.s, 0, "MA", FORMULALEX_WORDS_AS_WRITTEN), 0);
    ASSERT_EQ(formulalex_set_keywords(s.s, 0, nullptr, FORMULALEX_WORDS_AS_WRITTEN), 0);
    formulalex_set_text(s.s, "MA", 2);
    EXPECT_EQ(formulalex_next(s.s, nullptr, nullptr), TOKEN_NAME);
}

// A list may hold FORMULALEX_MAX_WORD_LIST bytes; a longer one is refused,
// under either rule, before it is copied or split: its set is empty, the
// scan ends with the failure that says why, and the next text scans with
// the other set as it was.
TEST(ScannerApi, KeywordListsAreBounded) {
    const std::string at_bound = "MA " + std::string(FORMULALEX_MAX_WORD_LIST - 3, 'A');
    const std::string past = at_bound + "A";
    for (const int rule : {FORMULALEX_WORDS_AS_WRITTEN, FORMULALEX_WORDS_UPPER_CASED}) {
        Scanner s;
        ASSERT_EQ(formulalex_set_keywords(s.s, 1, "C", rule), 0);
        ASSERT_EQ(formulalex_set_keywords(s.s, 0, at_bound.c_str(), rule), 0);
        ASSERT_EQ(formulalex_set_text(s.s, "MA C", 4), 0);
        EXPECT_EQ(
            TextsOf("MA C", s.All(4)),
            (std::vector<Tok>{{TOKEN_KEYWORD1, "MA"}, {TOKEN_SPACE, " "}, {TOKEN_KEYWORD2, "C"}}));
        EXPECT_EQ(formulalex_set_keywords(s.s, 0, past.c_str(), rule), -1);
        EXPECT_STREQ(formulalex_error(s.s), ("keyword list longer than " +
                                             std::to_string(FORMULALEX_MAX_WORD_LIST) + " bytes")
                                                .c_str());
        EXPECT_EQ(formulalex_next(s.s, nullptr, nullptr), TOKEN_END);
        ASSERT_EQ(formulalex_set_text(s.s, "MA C", 4), 0);
        EXPECT_EQ(
            TextsOf("MA C", s.All(4)),
            (std::vector<Tok>{{TOKEN_NAME, "MA"}, {TOKEN_SPACE, " "}, {TOKEN_KEYWORD2, "C"}}));
    }
}

TEST(ScannerApi, KeywordListsChangedInMidScanApplyToTheNextName) {
    Scanner s;
    formulalex_set_text(s.s, "MA MA", 5);
    EXPECT_EQ(formulalex_next(s.s, nullptr, nullptr), TOKEN_NAME);
    ASSERT_EQ(formulalex_set_keywords(s.s, 0, "ma", FORMULALEX_WORDS_UPPER_CASED), 0);
    EXPECT_EQ(formulalex_next(s.s, nullptr, nullptr), TOKEN_SPACE);
    EXPECT_EQ(formulalex_next(s.s, nullptr, nullptr), TOKEN_KEYWORD1);
}

TEST(ScannerApi, BeginAndReset) {
    Scanner s;
    ASSERT_EQ(formulalex_set_keywords(s.s, 0, "MA", FORMULALEX_WORDS_AS_WRITTEN), 0);
    const std::string text = "ab'MA";
    formulalex_set_text(s.s, text.data(), text.size());
    ASSERT_EQ(formulalex_begin(s.s, FORMULALEX_IN_STRING), 0);
    EXPECT_EQ(
        TextsOf(text, s.All(text.size())),
        (std::vector<Tok>{{TOKEN_STRING, "ab"}, {TOKEN_STRING_END, "'"}, {TOKEN_KEYWORD1, "MA"}}));

    // A new text starts over in INITIAL; a condition forced in mid-scan
    // applies from the next token on.
    formulalex_set_text(s.s, "x}y", 3);
    EXPECT_EQ(formulalex_next(s.s, nullptr, nullptr), TOKEN_NAME);
    ASSERT_EQ(formulalex_begin(s.s, FORMULALEX_IN_COMMENT), 0);
    EXPECT_EQ(formulalex_next(s.s, nullptr, nullptr), TOKEN_COMMENT_END);
    EXPECT_EQ(formulalex_next(s.s, nullptr, nullptr), TOKEN_NAME);

    // Reset forgets the text and the condition, and keeps the lists.
    formulalex_set_text(s.s, "abc", 3);
    formulalex_begin(s.s, FORMULALEX_IN_COMMENT);
    formulalex_reset(s.s);
    std::size_t offset = 99;
    EXPECT_EQ(formulalex_next(s.s, &offset, nullptr), TOKEN_END);
    EXPECT_EQ(offset, 0u);
    formulalex_set_text(s.s, "MA", 2);
    EXPECT_EQ(formulalex_next(s.s, nullptr, nullptr), TOKEN_KEYWORD1);

    EXPECT_EQ(formulalex_begin(s.s, 3), -1);
    EXPECT_EQ(formulalex_begin(s.s, -1), -1);
}

TEST(ScannerApi, NullHandlesAndTextsAreHarmless) {
    formulalex_destroy(nullptr);
    formulalex_reset(nullptr);
    EXPECT_EQ(formulalex_set_text(nullptr, "A", 1), -1);
    EXPECT_EQ(formulalex_set_keywords(nullptr, 0, "A", FORMULALEX_WORDS_AS_WRITTEN), -1);
    EXPECT_EQ(formulalex_begin(nullptr, FORMULALEX_INITIAL), -1);
    std::size_t offset = 7, length = 7;
    EXPECT_EQ(formulalex_next(nullptr, &offset, &length), TOKEN_END);
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(formulalex_error(nullptr), nullptr);
    Scanner s;
    EXPECT_EQ(formulalex_set_text(s.s, nullptr, 3), -1);
    EXPECT_EQ(formulalex_set_text(s.s, nullptr, 0), 0) << "the empty text";
    EXPECT_EQ(formulalex_next(s.s, nullptr, nullptr), TOKEN_END);
    EXPECT_EQ(formulalex_error(s.s), nullptr);
}

// A length past what a string can hold is memory that cannot be had: the
// text is never read, the call fails with the out-of-memory failure, and the
// scanner takes the next text as ever.
TEST(ScannerApi, ALengthPastAnyStringFailsWithoutReading) {
    Scanner s;
    for (const std::size_t length : {SIZE_MAX, SIZE_MAX / 2, std::string().max_size()}) {
        EXPECT_EQ(formulalex_set_text(s.s, "abc", length), -1) << length;
        EXPECT_STREQ(formulalex_error(s.s), "out of dynamic memory in SetText()");
        EXPECT_EQ(formulalex_next(s.s, nullptr, nullptr), TOKEN_END);
    }
    ASSERT_EQ(formulalex_set_text(s.s, "A", 1), 0);
    EXPECT_EQ(formulalex_error(s.s), nullptr);
    EXPECT_EQ(formulalex_next(s.s, nullptr, nullptr), TOKEN_NAME);
}

#if !defined(FORMULALEX_NO_ADDRESS_SPACE_LIMIT)
// In a child process under an address-space cap: a 400 MB text whose copy
// cannot be had: the error names the failure, the scan ends, and a new text
// scans again, a 200 MB comment whole.
TEST(ScannerApiOutOfMemoryDeathTest, ErrorAfterAFailure) {
    const std::string huge(400 << 20, 'x');
    const std::string comment = "{" + std::string((200 << 20) - 1, 'x');
    testing_support::InChildUnderCap(std::size_t{300} << 20, [&] {
        formulalex_scanner *s = formulalex_create();
        bool ok = s != nullptr && formulalex_error(s) == nullptr;
        ok = ok && formulalex_set_text(s, huge.data(), huge.size()) == -1;
        ok = ok && formulalex_error(s) != nullptr &&
             std::strcmp(formulalex_error(s), "out of dynamic memory in SetText()") == 0;
        ok = ok && formulalex_next(s, nullptr, nullptr) == TOKEN_END;
        unsigned char codes[4];
        ok = ok && formulalex_next_tokens(s, codes, nullptr, nullptr, 4) == 0;
        ok = ok && formulalex_set_text(s, comment.data(), comment.size()) == 0 &&
             formulalex_error(s) == nullptr;
        // The comment is scanned where it lies: its body is one token, with
        // no memory beyond the copy.
        ok = ok && formulalex_next(s, nullptr, nullptr) == TOKEN_COMMENT;
        std::size_t length = 0;
        ok = ok && formulalex_next(s, nullptr, &length) == TOKEN_COMMENT &&
             length == comment.size() - 1;
        std::size_t offset = 1;
        ok = ok && formulalex_next(s, &offset, nullptr) == TOKEN_END && offset == comment.size();
        ok = ok && formulalex_error(s) == nullptr;
        ok = ok && formulalex_set_text(s, "A", 1) == 0 && formulalex_error(s) == nullptr &&
             formulalex_next(s, nullptr, nullptr) == TOKEN_NAME;
        formulalex_destroy(s);
        return ok ? 0 : 1;
    });
}
#endif

}  // namespace
