// SPDX-License-Identifier: MIT
// The problem finder: a scan of the text, followed token by token in the
// start conditions the scanner reports.
#include "problems/problem_finder.h"

#include <algorithm>
#include <numeric>

#include "text/line_columns.h"
#include "scanner/text_scanner.h"

namespace formulalex {

namespace {

// Room for one element more, the capacity doubled when there is none.
template <typename Vector>
void Room(Vector &v) {
    if (v.size() == v.capacity()) v.reserve(2 * v.size() + 16);
}

#define FORMULALEX_SEVERITY_ROW_(kind, value, name, severity) severity,
constexpr int kSeverities[FORMULALEX_PROBLEM_KIND_COUNT] = {
    FORMULALEX_PROBLEM_TABLE(FORMULALEX_SEVERITY_ROW_)};
#define FORMULALEX_KIND_ROW_(kind, value, name, severity) value,
constexpr int kKindValues[] = {FORMULALEX_PROBLEM_TABLE(FORMULALEX_KIND_ROW_)};
#undef FORMULALEX_KIND_ROW_
#undef FORMULALEX_SEVERITY_ROW_

// The table's rows come in the order of their values, which index kSeverities.
constexpr bool RowsInOrder() {
    for (int i = 0; i < FORMULALEX_PROBLEM_KIND_COUNT; ++i)
        if (kKindValues[i] != i) return false;
    return true;
}
static_assert(RowsInOrder(), "FORMULALEX_PROBLEM_TABLE lists its kinds in value order");

class Finder {
public:
    Finder(const char *text, std::size_t length, Encoding encoding, ProblemList &out)
        : text_(text), length_(length), encoding_(encoding), out_(out) {}

    // Throws std::bad_alloc.
    void Report(int kind, std::size_t offset, std::size_t length, const std::string &message) {
        formulalex_problem problem{};
        problem.offset = offset;
        problem.length = length;
        problem.kind = kind;
        problem.severity = kSeverities[kind];
        // Only what may throw comes before the first change: the lists
        // stay of one length whatever fails.  They grow by doubling.
        Room(at_);
        Room(out_.problems);
        const std::size_t at = out_.messages.size();
        out_.messages.append(message).push_back('\0');
        at_.push_back(at);
        out_.problems.push_back(problem);
    }

    // Follows one token scanned in `before`, after which the scanner is in `after`.
    void Follow(const TokenSpan &token, StartCondition before, StartCondition after) {
        if (token.code == TOKEN_INVALID) {
            if (token.length == 1 && text_[token.offset] == '\0') {
                Report(FORMULALEX_PROBLEM_NUL_BYTE, token.offset, 1, "NUL byte");
            } else {
                std::string message = "invalid token \"";
                AppendReadable(message, text_ + token.offset, token.length, encoding_);
                Report(FORMULALEX_PROBLEM_INVALID_TOKEN, token.offset, token.length, message + '"');
            }
        }
        if (before == INITIAL && after != INITIAL) opened_ = token.offset;
        if (before == SC_STRING && token.code == TOKEN_STRING_EOL)
            Report(FORMULALEX_PROBLEM_STRING_LINE_END, opened_, 0,
                   "unterminated string: the line feed ends it");
        if (before == SC_COMMENT && token.code == TOKEN_COMMENT_END && encoding_ == Encoding::kGbk)
            NoteSplitBrace(token.offset);
    }

    // After the last token, the scanner in `last`.
    void Finish(StartCondition last) {
        if (length_ == 0) return;  // nothing was opened
        if (last == SC_STRING)
            Report(FORMULALEX_PROBLEM_OPEN_STRING, opened_, 0,
                   "unterminated string: runs to the end of the text");
        if (last == SC_COMMENT)
            Report(FORMULALEX_PROBLEM_OPEN_COMMENT, opened_, 0,
                   "unterminated comment: runs to the end of the text");
    }

    // Where each problem's message begins in the list's messages.
    const std::vector<std::size_t> &MessageStarts() const { return at_; }

private:
    // A note when the `}` at `offset` ends a comment opened at opened_ as
    // the trail byte of a GBK character: the comment's text read as GBK
    // from its start, up to the `}`, ends in a lone lead byte that would
    // have taken it as its trail.
    void NoteSplitBrace(std::size_t offset) {
        std::size_t last = opened_, len = 0;
        char32_t cp;
        for (std::size_t i = opened_ + 1; i < offset; i += len) {
            last = i;
            len = DecodeChar(text_ + i, offset - i, Encoding::kGbk, cp);
        }
        if (last + 1 == offset && last > opened_ &&
            DecodeChar(text_ + last, 2, Encoding::kGbk, cp) == 2)
            Report(FORMULALEX_PROBLEM_BRACE_IN_CHARACTER, offset, 1,
                   "`}` ends the comment here; it is also the second byte of a two-byte "
                   "character");
    }

    const char *text_;
    std::size_t length_;
    Encoding encoding_;
    ProblemList &out_;
    std::size_t opened_ = 0;       // where the string or comment in force opened
    std::vector<std::size_t> at_;  // each problem's message in out_.messages
};

// Gives every problem its line, columns and message.
void Place(const char *text, std::size_t length, std::size_t first_line_start, ProblemList &out,
           const std::vector<std::size_t> &at) {
    std::vector<std::size_t> order(out.problems.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return out.problems[a].offset < out.problems[b].offset;
    });
    LineColumns columns(text, length, out.encoding, first_line_start);
    for (const std::size_t i : order) {
        formulalex_problem &p = out.problems[i];
        const LineColumns::Place place = columns.At(p.offset);
        p.line = place.line;
        p.char_column = place.char_column;
        p.byte_column = place.byte_column;
    }
    for (std::size_t i = 0; i < out.problems.size(); ++i)
        out.problems[i].message = out.messages.data() + at[i];
}

}  // namespace

void FindProblems(const char *text, std::size_t length, std::optional<Encoding> encoding,
                  StartCondition condition, ProblemList &out) {
    // The copy first: a text that cannot be had whole is read no further.
    TextScanner scanner;
    if (!scanner.SetText(text, length)) {
        out.failure = scanner.FailedBy();
        return;
    }
    const std::size_t first_non_utf8 = encoding ? length : FirstNonUtf8(text, length);
    out.encoding = encoding                  ? *encoding
                   : first_non_utf8 < length ? Encoding::kGbk
                                             : Encoding::kUtf8;
    Finder finder(text, length, out.encoding, out);
    try {
        if (first_non_utf8 < length) {
            std::string message = "not UTF-8 (the byte ";
            AppendReadable(message, text + first_non_utf8, 1, Encoding::kUtf8);
            finder.Report(FORMULALEX_PROBLEM_NOT_UTF8, first_non_utf8, 1,
                          message + "): the text is read as GBK");
        }
        if (condition != INITIAL) scanner.Begin(condition);
        StartCondition before = scanner.Condition();
        for (TokenSpan token; (token = scanner.Next()).code != TOKEN_END;) {
            const StartCondition after = scanner.Condition();
            finder.Follow(token, before, after);
            before = after;
        }
        out.failure = scanner.FailedBy();
        if (!out.failure) finder.Finish(before);
    } catch (...) {  // memory for the problems that cannot be had
        if (!out.failure) out.failure = ScanFailure::kCheckMemory;
    }
    // The messages are all appended now: their places stay put.  They are
    // placed in the caller's text, which outlives a failed scan's copy; a
    // byte-order mark is not shown by editors, so the first line's columns
    // count from after one that the scan took as a token.
    try {
        Place(text, length, scanner.FirstLineStart(), out, finder.MessageStarts());
    } catch (...) {
        out.problems.clear();
        out.failure = ScanFailure::kCheckMemory;
    }
}

}  // namespace formulalex
