// --format tokens: "offset<TAB>length<TAB>TOKEN_NAME<TAB>escaped text".
#include "formatter.h"
#include "formulalex.h"
#include "token_styles.h"

namespace tool {

namespace {

// Prints each file's tokens as tab-separated lines as soon as File is called, so there is nothing
// left for End to write. The "# NAME" line comes first when several files were asked for, and both
// names and token texts pass through EscapeBytes.
class TokenList : public Formatter {
public:
    TokenList(std::FILE *out, bool several_files, bool colour)
        : out_(out), several_files_(several_files), colour_(colour) {}

    void File(const Input &input) override {
        if (several_files_) std::fprintf(out_, "# %s\n", EscapeBytes(input.name.data(), input.name.size()).c_str());
        for (const Token &token : input.tokens) {
            const std::string text = EscapeBytes(input.text.data() + token.offset, token.length);
            // A kind whose style has no ANSI code takes the plain branch even with colour on. The
            // coloured line opens its escape before the token name and resets it before the line
            // feed, so offset and length stay plain.
            const char *sgr = StyleOf(token.code).ansi;
            if (colour_ && *sgr != '\0')
                std::fprintf(out_, "%zu\t%zu\t\033[%sm%s\t%s\033[0m\n", token.offset, token.length, sgr,
                             formulalex_token_name(token.code), text.c_str());
            else
                std::fprintf(out_, "%zu\t%zu\t%s\t%s\n", token.offset, token.length,
                             formulalex_token_name(token.code), text.c_str());
        }
    }

private:
    std::FILE *out_;
    bool several_files_;
    bool colour_;
};

}  // namespace

std::unique_ptr<Formatter> MakeTokenList(std::FILE *out, bool several_files, bool colour) {
    return std::make_unique<TokenList>(out, several_files, colour);
}

}  // namespace tool
