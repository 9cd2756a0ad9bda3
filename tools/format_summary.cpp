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
    Positions() = default;
    explicit Positions(const std::string &text) : text_(&text) {}
    void At(std::size_t offset, std::size_t &line, std::size_t &column) {
        for (; scanned_ < offset; ++scanned_)
            if ((*text_)[scanned_] == '\n') ++line_, line_start_ = scanned_ + 1;
        line = line_;
        column = offset - line_start_ + 1;
    }

private:
    const std::string *text_ = nullptr;
    std::size_t scanned_ = 0, line_ = 1, line_start_ = 0;
};

class Summary : public Formatter {
public:
    explicit Summary(std::FILE *out) : out_(out) {}

    bool NeedsCounts() const override { return true; }

    void Begin(const Input &input) override {
        name_ = EscapeBytes(input.name.data(), input.name.size());
        std::fprintf(out_, "%s: %zu bytes, %zu tokens\n", name_.c_str(), input.text.size(), input.counts.total);
        for (int code = 1; code < FORMULALEX_TOKEN_COUNT; ++code)
            if (input.counts.of[code] != 0)
                std::fprintf(out_, "  %-18s %zu\n", formulalex_token_name(code), input.counts.of[code]);
        positions_ = Positions(input.text);
        state_ = input.start == FORMULALEX_IN_STRING    ? kString  // --start: open at 0
                 : input.start == FORMULALEX_IN_COMMENT ? kComment
                                                        : kOutside;
        opened_ = 0, problems_ = 0;
    }

    // Follows the start condition through the token codes: where each
    // string and brace comment opened, and whether it closed.
    void Take(const Input &input, const Token &token) override {
        const char first = input.text[token.offset];
        if (token.code == TOKEN_INVALID) {
            Problem(token.offset, "invalid token", input.text.data() + token.offset, token.length);
        } else if (state_ == kOutside && token.code == TOKEN_STRING) {
            state_ = kString, opened_ = token.offset;
        } else if (state_ == kOutside && token.code == TOKEN_COMMENT && first == '{') {
            state_ = kComment, opened_ = token.offset;
        } else if (state_ == kString && token.code == TOKEN_STRING_EOL) {
            Problem(opened_, "unterminated string: the line feed ends it");
            state_ = kOutside;
        } else if (token.code == TOKEN_STRING_END || token.code == TOKEN_COMMENT_END) {
            state_ = kOutside;
        }
    }

    void Finish(const Input &input) override {
        if (input.text.empty()) state_ = kOutside;  // nothing was opened
        if (state_ == kString) Problem(opened_, "unterminated string: runs to the end of the text");
        if (state_ == kComment) Problem(opened_, "unterminated comment: runs to the end of the text");
        if (input.nul_offset != std::string::npos) Problem(input.nul_offset, "NUL byte: scanning ended here");
        if (problems_ == 0) std::fprintf(out_, "%s: no problems found\n", name_.c_str());
    }

private:
    // "NAME:LINE:COLUMN: message (offset N)"; quoted bytes, escaped, end
    // the message in double quotes.
    void Problem(std::size_t offset, const char *message, const char *quoted = nullptr, std::size_t length = 0) {
        std::size_t line, column;
        positions_.At(offset, line, column);
        std::fprintf(out_, "%s:%zu:%zu: %s", name_.c_str(), line, column, message);
        if (quoted != nullptr) {
            std::fputs(" \"", out_);
            WriteEscaped(out_, quoted, length);
            std::fputc('"', out_);
        }
        std::fprintf(out_, " (offset %zu)\n", offset);
        ++problems_;
    }

    std::FILE *out_;
    std::string name_;  // the file's name, escaped
    Positions positions_;
    enum { kOutside, kString, kComment } state_ = kOutside;
    std::size_t opened_ = 0, problems_ = 0;
};

}  // namespace

std::unique_ptr<Formatter> MakeSummary(std::FILE *out) { return std::make_unique<Summary>(out); }

}  // namespace tool
