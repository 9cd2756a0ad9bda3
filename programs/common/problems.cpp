// SPDX-License-Identifier: MIT
// The problems of a formula, found from its tokens.
#include "common/problems.h"

#include <string>

namespace formulalex::common {

Problem NulProblem(std::size_t offset) {
    return {offset, 0, "NUL byte: scanning ended here", false};
}

std::string ProblemMessage(const Problem &problem, const std::string &text, Encoding encoding) {
    std::string message = problem.message;
    if (!problem.quotes_text) return message;
    message += " \"";
    AppendReadable(message, text.data() + problem.offset, problem.length, encoding);
    return message + '"';
}

ProblemFinder::ProblemFinder(int start, Encoding notes_for)
    : state_(start == FORMULALEX_IN_STRING || start == FORMULALEX_IN_COMMENT
                 ? static_cast<formulalex_condition>(start)
                 : FORMULALEX_INITIAL),
      gbk_notes_(notes_for == Encoding::kGbk) {}

void ProblemFinder::NoteSplitBrace(const std::string &text, std::size_t offset,
                                   const Report &report) const {
    // The comment's text read as GBK from its start, up to the `}`: a lone
    // lead byte just before it would have taken it as its trail.
    std::size_t last = opened_, len = 0;
    for (std::size_t i = opened_ + 1; i < offset; i += len) {
        char32_t cp;
        last = i;
        len = DecodeChar(text.data() + i, offset - i, Encoding::kGbk, cp);
    }
    char32_t cp;
    if (last + 1 == offset && last > opened_ &&
        DecodeChar(text.data() + last, 2, Encoding::kGbk, cp) == 2)
        report({offset, 1,
                "`}` ends the comment here; it is also the second byte of a two-byte character",
                false, true});
}

void ProblemFinder::Take(const std::string &text, const Token &token, const Report &report) {
    const char first = text[token.offset];
    if (token.code == TOKEN_INVALID) {
        report({token.offset, token.length, "invalid token", true});
    } else if (state_ == FORMULALEX_INITIAL && token.code == TOKEN_STRING) {
        state_ = FORMULALEX_IN_STRING;
        opened_ = token.offset;
    } else if (state_ == FORMULALEX_INITIAL && token.code == TOKEN_COMMENT && first == '{') {
        state_ = FORMULALEX_IN_COMMENT;
        opened_ = token.offset;
    } else if (state_ == FORMULALEX_IN_STRING && token.code == TOKEN_STRING_EOL) {
        report({opened_, 0, "unterminated string: the line feed ends it", false});
        state_ = FORMULALEX_INITIAL;
    } else if (token.code == TOKEN_STRING_END || token.code == TOKEN_COMMENT_END) {
        if (token.code == TOKEN_COMMENT_END && state_ == FORMULALEX_IN_COMMENT && gbk_notes_)
            NoteSplitBrace(text, token.offset, report);
        state_ = FORMULALEX_INITIAL;
    }
}

void ProblemFinder::Finish(std::size_t size, const Report &report) {
    if (size == 0) state_ = FORMULALEX_INITIAL;  // nothing was opened
    if (state_ == FORMULALEX_IN_STRING)
        report({opened_, 0, "unterminated string: runs to the end of the text", false});
    if (state_ == FORMULALEX_IN_COMMENT)
        report({opened_, 0, "unterminated comment: runs to the end of the text", false});
    state_ = FORMULALEX_INITIAL;
}

void LineColumns::At(std::size_t offset, std::size_t &line, std::size_t &column,
                     std::size_t &char_column) {
    const char *text = text_->data();
    while (scanned_ < offset) {
        char32_t cp;
        const std::size_t len =
            DecodeChar(text + scanned_, text_->size() - scanned_, encoding_, cp);
        // CR, LF and CR LF end a line, as in editors: a CR before a LF is
        // the last character of its line, and the LF ends it.
        const bool crlf = cp == '\r' && scanned_ + 1 < text_->size() && text[scanned_ + 1] == '\n';
        if (cp == '\n' || (cp == '\r' && !crlf)) {
            ++line_;
            line_start_ = scanned_ + 1;
            chars_ = 0;
        } else {
            ++chars_;
        }
        scanned_ += len;
    }
    line = line_;
    column = offset - line_start_ + 1;
    // Past the offset: it lies inside the last character counted.
    char_column = chars_ + (scanned_ > offset ? 0 : 1);
}

}  // namespace formulalex::common
