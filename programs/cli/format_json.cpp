// SPDX-License-Identifier: MIT
// --format json: JSON Lines, one object per token, written as the tokens
// come:
//   {"file":"a.fml","offset":0,"length":2,"line":1,"byte_column":1,
//    "char_column":1,"code":1,"name":"TOKEN_NAME","text":"MA"}
// offset and length count bytes; line and columns count from 1, as the
// library places them (formulalex_locate); "name" is the code's name in the
// token table; "text" is the token's text decoded by the file's encoding,
// escaped only as JSON requires, so that the texts joined are the file's
// text; a byte that decodes to no character is U+FFFD there, and the token
// then also carries its exact bytes, as hexadecimal digits: "bytes":"ff80".
#include <string>

#include "cli/formatter.h"
#include "formulalex.h"

namespace formulalex::cli {

namespace {

class JsonLines : public Formatter {
public:
    explicit JsonLines(std::FILE *out) : out_(out) {}

    void Begin(const Input &input) override {
        file_ = "{\"file\":\"";
        common::AppendJsonString(file_, common::DisplayNameUtf8(input.name));
        file_ += "\",";
    }

    bool NeedsPlaces() const override { return true; }

    void AddToken(const Input &input, const common::Token &token) override {
        std::fprintf(
            out_,
            "%s\"offset\":%zu,\"length\":%zu,\"line\":%zu,\"byte_column\":%zu,\"char_column\":%zu,"
            "\"code\":%d,\"name\":\"%s\",\"text\":\"",
            file_.c_str(), token.offset, token.length, token.line, token.byte_column,
            token.char_column, token.code, formulalex_token_name(token.code));
        const char *bytes = input.text.data() + token.offset;
        if (common::WriteJsonText(out_, bytes, token.length, input.encoding)) {
            std::fputs("\",\"bytes\":\"", out_);
            WriteHex(bytes, token.length);
        }
        std::fputs("\"}\n", out_);
    }

    void Finish(const Input &) override {}

private:
    void WriteHex(const char *bytes, std::size_t length) {
        static const char hex[] = "0123456789abcdef";
        for (std::size_t i = 0; i < length; ++i) {
            const unsigned char b = static_cast<unsigned char>(bytes[i]);
            std::fputc(hex[b >> 4], out_);
            std::fputc(hex[b & 15], out_);
        }
    }

    std::FILE *out_;
    std::string file_;  // the record's start: its "file" member
};

}  // namespace

std::unique_ptr<Formatter> MakeJsonLines(std::FILE *out) {
    return std::make_unique<JsonLines>(out);
}

}  // namespace formulalex::cli
