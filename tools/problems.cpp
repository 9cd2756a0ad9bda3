// The problems of a formula, found from its tokens.
#include "problems.h"

namespace tool {

ProblemFinder::ProblemFinder(int start)
    : state_(start == FORMULALEX_IN_STRING    ? kString
             : start == FORMULALEX_IN_COMMENT ? kComment
                                              : kOutside) {}

void ProblemFinder::Take(const std::string &text, const Token &token, const Report &report) {
    const char first = text[token.offset];
    // Invalid tokens leave the state alone, so a string or comment around them stays open.
    if (token.code == TOKEN_INVALID) {
        report({token.offset, token.length, "invalid token", true});
    } else if (state_ == kOutside && token.code == TOKEN_STRING) {
        state_ = kString, opened_ = token.offset;
    } else if (state_ == kOutside && token.code == TOKEN_COMMENT && first == '{') {
        // Only a brace comment can stay open; one starting with // leaves the state outside.
        state_ = kComment, opened_ = token.offset;
    } else if (state_ == kString && token.code == TOKEN_STRING_EOL) {
        // Placed at the opening quote, not at the line feed that ended the string.
        report({opened_, 0, "unterminated string: the line feed ends it", false});
        state_ = kOutside;
    } else if (token.code == TOKEN_STRING_END || token.code == TOKEN_COMMENT_END) {
        state_ = kOutside;
    }
}

void ProblemFinder::Finish(std::size_t size, const Report &report) {
    if (size == 0) state_ = kOutside;  // nothing was opened
    if (state_ == kString) report({opened_, 0, "unterminated string: runs to the end of the text", false});
    if (state_ == kComment) report({opened_, 0, "unterminated comment: runs to the end of the text", false});
    state_ = kOutside;
}

void LineColumns::At(std::size_t offset, std::size_t &line, std::size_t &column) {
    for (; scanned_ < offset; ++scanned_)
        if ((*text_)[scanned_] == '\n') ++line_, line_start_ = scanned_ + 1;
    line = line_;
    column = offset - line_start_ + 1;
}

}  // namespace tool
