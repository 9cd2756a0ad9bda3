// SPDX-License-Identifier: MIT
// Fuzz target: the problem finder (formulalex_check) on random bytes, read
// as UTF-8, as GBK or by the guess, from a random start condition, against
// the tokens of the scanner API and an independent count of lines.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formulalex.h"
#include "fuzz_support.h"

namespace {

// Lets the unique_ptr below free the result on each return, including the early one for a UTF-16
// text.
struct FreeProblems {
    void operator()(formulalex_problems *p) const { formulalex_problems_free(p); }
};
struct FreeScanner {
    void operator()(formulalex_scanner *s) const { formulalex_destroy(s); }
};

// The line of `offset`: 1 and one more for every CR, LF or CR LF before it.
std::size_t LineOf(const std::string &text, std::size_t offset) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset; ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++line;
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::Input in(data, size);
    // The parameters must be read before Rest(), which uses up the input. The last byte picks the
    // encoding and the one before it the condition; a missing byte reads as 0.
    const int encoding = static_cast<int>(in.Byte() % 3);
    const int condition = static_cast<int>(in.Byte() % 3);
    const std::string text = in.Rest();

    const std::unique_ptr<formulalex_problems, FreeProblems> problems(
        formulalex_check(text.data(), text.size(), encoding, condition));
    FUZZ_CHECK(problems != nullptr, "no result");
    FUZZ_CHECK(formulalex_problems_error(problems.get()) == nullptr, "the check failed");
    std::size_t first_invalid = 0;
    // Guessed again here, whatever encoding was asked for: first_invalid is needed below to place
    // the guess's note.
    const int guessed = formulalex_guess_encoding(text.data(), text.size(), &first_invalid);
    const int read = formulalex_problems_encoding(problems.get());
    FUZZ_CHECK(read == (encoding == FORMULALEX_ENCODING_GUESS ? guessed : encoding),
               "read as %d (asked %d, the guess %d)", read, encoding, guessed);

    // A UTF-16 text is that one problem, on its two bytes.
    const std::size_t count = formulalex_problem_count(problems.get());
    // Returns early because the comparison with the scanned tokens does not apply to such a text.
    // This is also why the loop below can reject every UTF-16 problem it meets.
    if (condition == FORMULALEX_INITIAL && text.size() >= 2 &&
        (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0)) {
        const formulalex_problem *p = formulalex_problem_at(problems.get(), 0);
        FUZZ_CHECK(count == 1 && p->kind == FORMULALEX_PROBLEM_UTF16_TEXT && p->offset == 0 &&
                       p->length == 2 && p->severity == FORMULALEX_SEVERITY_ERROR,
                   "a UTF-16 text with %zu problems", count);
        return 0;
    }

    // The tokens, scanned as the finder scans: the problems of the invalid
    // ones come in their order, one each, and nothing else names a token
    // but full-width punctuation and braces inside names or invalid tokens.
    const std::unique_ptr<formulalex_scanner, FreeScanner> scanner(formulalex_create());
    FUZZ_CHECK(formulalex_set_text(scanner.get(), text.data(), text.size()) == 0, "set_text");
    if (condition != FORMULALEX_INITIAL) formulalex_begin(scanner.get(), condition);
    std::vector<std::pair<std::size_t, std::size_t>> invalid;
    std::size_t offset = 0, length = 0;
    for (int code; (code = formulalex_next(scanner.get(), &offset, &length)) != TOKEN_END;)
        if (code == TOKEN_INVALID) invalid.emplace_back(offset, length);
    // Read after the loop has reached TOKEN_END, so it is the condition in which the whole text
    // ends.
    const int last_condition = formulalex_current_condition(scanner.get());

    // next_invalid is the first entry of `invalid` that no problem has matched yet.
    std::size_t next_invalid = 0, opens = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const formulalex_problem &p = *formulalex_problem_at(problems.get(), i);
        FUZZ_CHECK(p.kind >= 0 && p.kind < FORMULALEX_PROBLEM_KIND_COUNT, "kind %d", p.kind);
        // Written as a subtraction so that a huge length cannot wrap round: with 10 bytes and
        // offset 4, the length may be at most 6. The later checks index the text by p.offset and
        // rely on this one.
        FUZZ_CHECK(p.offset <= text.size() && p.length <= text.size() - p.offset,
                   "problem %zu at %zu+%zu of %zu bytes", i, p.offset, p.length, text.size());
        FUZZ_CHECK(p.message != nullptr && std::strpbrk(p.message, "\r\n") == nullptr,
                   "problem %zu: its message is not one line", i);
        FUZZ_CHECK(p.line == LineOf(text, p.offset), "problem %zu on line %zu, not %zu", i, p.line,
                   LineOf(text, p.offset));
        // Columns count from 1, and a character takes at least one byte, so the character column
        // cannot pass the byte column.
        FUZZ_CHECK(p.char_column >= 1 && p.char_column <= p.byte_column,
                   "problem %zu at columns %zu and %zu", i, p.char_column, p.byte_column);
        const bool note = p.kind == FORMULALEX_PROBLEM_BRACE_IN_CHARACTER ||
                          p.kind == FORMULALEX_PROBLEM_NOT_UTF8;
        FUZZ_CHECK(p.severity == (note ? FORMULALEX_SEVERITY_NOTE : FORMULALEX_SEVERITY_ERROR),
                   "problem %zu: severity %d", i, p.severity);
        // A brace inside a character has no branch of its own; only the checks above apply to it.
        if (p.kind == FORMULALEX_PROBLEM_NOT_UTF8) {
            FUZZ_CHECK(i == 0 && encoding == FORMULALEX_ENCODING_GUESS && p.offset == first_invalid,
                       "the guess's note is problem %zu, at %zu", i, p.offset);
        } else if (p.kind == FORMULALEX_PROBLEM_INVALID_TOKEN ||
                   p.kind == FORMULALEX_PROBLEM_NUL_BYTE) {
            // Matching strictly in turn, together with the total after the loop, makes the pairing
            // one to one: no invalid token is skipped, repeated or reported out of order.
            FUZZ_CHECK(next_invalid < invalid.size() &&
                           invalid[next_invalid] == std::make_pair(p.offset, p.length),
                       "problem %zu at %zu+%zu is no invalid token in its turn", i, p.offset,
                       p.length);
            // Comparing the two truth values checks both directions: a lone NUL must be reported
            // as a NUL byte, and nothing else may be.
            FUZZ_CHECK((p.kind == FORMULALEX_PROBLEM_NUL_BYTE) ==
                           (p.length == 1 && text[p.offset] == '\0'),
                       "problem %zu: NUL or not", i);
            ++next_invalid;
        } else if (p.kind == FORMULALEX_PROBLEM_FULL_WIDTH) {
            // The cast matters where char is signed: a byte such as 0xA3 would otherwise be
            // negative and fail the comparison.
            FUZZ_CHECK(p.length >= 2 && p.length <= 3 &&
                           static_cast<unsigned char>(text[p.offset]) >= 0x80,
                       "problem %zu: full-width on %zu+%zu", i, p.offset, p.length);
        } else if (p.kind == FORMULALEX_PROBLEM_UTF16_TEXT) {
            FUZZ_CHECK(false, "problem %zu: UTF-16 text after other bytes", i);
        } else if (p.kind == FORMULALEX_PROBLEM_OPEN_STRING ||
                   p.kind == FORMULALEX_PROBLEM_OPEN_COMMENT) {
            FUZZ_CHECK(i + 1 == count && ++opens == 1, "an open end that is not last");
            FUZZ_CHECK(last_condition == (p.kind == FORMULALEX_PROBLEM_OPEN_STRING
                                              ? FORMULALEX_IN_STRING
                                              : FORMULALEX_IN_COMMENT),
                       "open at the end, but the scan ends in condition %d", last_condition);
        }
    }
    FUZZ_CHECK(next_invalid == invalid.size(), "%zu invalid tokens, %zu of them problems",
               invalid.size(), next_invalid);
    // The converse of the check on open ends: a text that ends inside a string or comment must
    // have reported it. An empty text is exempt, as it can end in the string or comment condition
    // it was started in.
    FUZZ_CHECK(opens == 1 || text.empty() || last_condition == FORMULALEX_INITIAL,
               "the scan ends in condition %d with nothing left open", last_condition);
    return 0;
}
