// SPDX-License-Identifier: MIT
// --format tokens: "offset<TAB>length<TAB>TOKEN_NAME<TAB>text", the text
// decoded by the file's encoding, control and undecodable bytes escaped.
#include "cli/formatter.h"
#include "formulalex.h"
#include "cli/token_styles.h"

namespace formulalex::cli {

namespace {

// Writes each token straight to the stream as one line and stores none, so the heading from Begin
// is the only thing that ties lines to their file.
class TokenList : public Formatter {
public:
    TokenList(std::FILE *out, bool several_files, bool colour)
        : out_(out), several_files_(several_files), colour_(colour) {}

    void Begin(const Input &input) override {
        if (!several_files_) return;
        std::fprintf(out_, "# %s\n", common::DisplayName(input.name).c_str());
    }

    void AddToken(const Input &input, const common::Token &token) override {
        const char *sgr = StyleOf(token.code).ansi;
        // A kind whose style has an empty ansi string is printed plain even with colour on, with
        // neither escape nor reset.
        const bool coloured = colour_ && *sgr != '\0';
        // Both formats consume the same four arguments, so the plain one has an extra %s to take
        // the empty string.
        std::fprintf(out_, coloured ? "%zu\t%zu\t\033[%sm%s\t" : "%zu\t%zu\t%s%s\t", token.offset,
                     token.length, coloured ? sgr : "", formulalex_token_name(token.code));
        common::WriteReadable(out_, input.text.data() + token.offset, token.length, input.encoding);
        // The colour opened before the name also covers the text, and ends before the line feed.
        std::fputs(coloured ? "\033[0m\n" : "\n", out_);
    }

    void Finish(const Input &) override {}

private:
    std::FILE *out_;
    bool several_files_;
    bool colour_;
};

}  // namespace

std::unique_ptr<Formatter> MakeTokenList(std::FILE *out, bool several_files, bool colour) {
    return std::make_unique<TokenList>(out, several_files, colour);
}

}  // namespace formulalex::cli
