// --format summary: a quick lint.  Counts of tokens per kind, then every
// TOKEN_INVALID token and every string or brace comment left open, as
// "NAME:LINE:COLUMN: message" (columns count bytes, from 1).
#include <string>

#include "formatter.h"
#include "formulalex.h"

namespace tool {

namespace {

// Line and column of byte offsets, for offsets visited in increasing order.
class Positions {
public:
    explicit Positions(const std::string &text) : text_(text) {}
    void At(std::size_t offset, std::size_t &line, std::size_t &column) {
        for (; scanned_ < offset; ++scanned_)
            if (text_[scanned_] == '\n') ++line_, line_start_ = scanned_ + 1;
        line = line_;
        column = offset - line_start_ + 1;
    }

private:
    const std::string &text_;
    std::size_t scanned_ = 0, line_ = 1, line_start_ = 0;
};

class Summary : public Formatter {
public:
    explicit Summary(std::FILE *out) : out_(out) {}

    void File(const Input &input) override {
        const std::string name = EscapeBytes(input.name.data(), input.name.size());
        std::size_t counts[FORMULALEX_TOKEN_COUNT] = {};
        for (const Token &token : input.tokens)
            ++counts[token.code >= 0 && token.code < FORMULALEX_TOKEN_COUNT ? token.code : TOKEN_INVALID];
        std::fprintf(out_, "%s: %zu bytes, %zu tokens\n", name.c_str(), input.text.size(),
                     input.tokens.size());
        for (int code = 1; code < FORMULALEX_TOKEN_COUNT; ++code)
            if (counts[code] != 0) std::fprintf(out_, "  %-18s %zu\n", formulalex_token_name(code), counts[code]);

        // Follows the start condition through the token codes: where each
        // string and brace comment opened, and whether it closed.
        Positions positions(input.text);
        enum { kOutside, kString, kComment } state = kOutside;
        if (input.initial_style == TOKEN_STRING) state = kString;  // --start: open at 0
        if (input.initial_style == TOKEN_COMMENT) state = kComment;
        std::size_t opened = 0, problems = 0;
        auto report = [&](std::size_t offset, const std::string &message) {
            std::size_t line, column;
            positions.At(offset, line, column);
            std::fprintf(out_, "%s:%zu:%zu: %s (offset %zu)\n", name.c_str(), line, column,
                         message.c_str(), offset);
            ++problems;
        };
        for (const Token &token : input.tokens) {
            const char first = input.text[token.offset];
            if (token.code == TOKEN_INVALID) {
                report(token.offset, "invalid token \"" +
                                         EscapeBytes(input.text.data() + token.offset, token.length) + "\"");
            } else if (state == kOutside && token.code == TOKEN_STRING) {
                state = kString, opened = token.offset;
            } else if (state == kOutside && token.code == TOKEN_COMMENT && first == '{') {
                state = kComment, opened = token.offset;
            } else if (state == kString && token.code == TOKEN_STRING_EOL) {
                report(opened, "unterminated string: the line feed ends it");
                state = kOutside;
            } else if (token.code == TOKEN_STRING_END || token.code == TOKEN_COMMENT_END) {
                state = kOutside;
            }
        }
        if (input.text.empty()) state = kOutside;  // nothing was opened
        if (state == kString) report(opened, "unterminated string: runs to the end of the text");
        if (state == kComment) report(opened, "unterminated comment: runs to the end of the text");
        if (input.nul_offset != std::string::npos)
            report(input.nul_offset, "NUL byte: scanning ended here");
        if (problems == 0) std::fprintf(out_, "%s: no problems found\n", name.c_str());
    }

private:
    std::FILE *out_;
};

}  // namespace

std::unique_ptr<Formatter> MakeSummary(std::FILE *out) { return std::make_unique<Summary>(out); }

}  // namespace tool
