// SPDX-License-Identifier: MIT
// --format json: JSON Lines, one object per token, written as the tokens
// come:
//   {"file":"a.fml","offset":0,"length":2,"line":1,"byte_column":1,
//    "char_column":1,"code":1,"token":"TOKEN_NAME","text":"MA"}
// offset and length count bytes; line and columns count from 1; "text" is
// the token's text in the readable form of the token list, JSON-escaped.
#include <string>

#include "formatter.h"
#include "formulalex.h"
#include "problems.h"

namespace tool {

namespace {

class JsonLines : public Formatter {
public:
    explicit JsonLines(std::FILE *out) : out_(out) {}

    void Begin(const Input &input) override {
        file_ = "{\"file\":\"";
        AppendReadable(file_, input.name.data(), input.name.size(), Encoding::kUtf8, true);
        file_ += "\",";
        positions_ = LineColumns(input.text, input.encoding);
    }

    void Take(const Input &input, const Token &token) override {
        std::size_t line, byte_column, char_column;
        positions_.At(token.offset, line, byte_column, char_column);
        std::fprintf(out_,
                     "%s\"offset\":%zu,\"length\":%zu,\"line\":%zu,\"byte_column\":%zu,\"char_column\":%zu,"
                     "\"code\":%d,\"token\":\"%s\",\"text\":\"",
                     file_.c_str(), token.offset, token.length, line, byte_column, char_column, token.code,
                     formulalex_token_name(token.code));
        WriteReadable(out_, input.text.data() + token.offset, token.length, input.encoding, true);
        std::fputs("\"}\n", out_);
    }

    void Finish(const Input &) override {}

private:
    std::FILE *out_;
    std::string file_;  // the record's start: its "file" member
    LineColumns positions_;
};

}  // namespace

std::unique_ptr<Formatter> MakeJsonLines(std::FILE *out) { return std::make_unique<JsonLines>(out); }

}  // namespace tool
