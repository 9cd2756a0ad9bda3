// formulalex: tokenizes formula files (or standard input) with the library
// and prints one line per token: offset, length, token name and text.
#include <cstdio>
#include <string>

#include "formulalex.h"

namespace {

// Reads each named file, or standard input when there are no arguments, whole into memory and
// prints one line per token. main hands the text from ReadAll to PrintTokens, which drives the
// library's lexer until TOKEN_END and escapes each token's text through Escape. A file that cannot
// be read is reported and makes the exit status 1, but the files after it are still printed.
std::string Escape(const char *text, int length) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < length; ++i) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b == '\n') out += "\\n";
        else if (b == '\r') out += "\\r";
        else if (b == '\t') out += "\\t";
        else if (b == '\\') out += "\\\\";
        else if (b >= 0x20 && b < 0x7F) out += static_cast<char>(b);
        else {
            // The high half of the byte comes first: 0xE4 gives hex[14] and hex[4], written \xE4.
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

bool ReadAll(std::FILE *in, std::string &text) {
    char chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) text.append(chunk, n);
    // A count of 0 ends the loop both at the end of the input and on an error; only ferror tells
    // them apart.
    return !std::ferror(in);
}

void PrintTokens(const std::string &text) {
    void *lexer = LexInit();
    SetLexString(lexer, text.c_str());
    // The offset is the sum of the lengths so far: tokens of 2 and 1 bytes put the third at 3.
    long offset = 0;
    for (int code; (code = YYLex(lexer)) != TOKEN_END;) {
        const int length = YYLeng(lexer);
        std::printf("%ld\t%d\t%s\t%s\n", offset, length, formulalex_token_name(code),
                    Escape(YYText(lexer), length).c_str());
        offset += length;
    }
    LexUninit(lexer);
}

}  // namespace

int main(int argc, char **argv) {
    int status = 0;
    if (argc < 2) {
        std::string text;
        if (!ReadAll(stdin, text)) return 1;
        PrintTokens(text);
    }
    for (int i = 1; i < argc; ++i) {
        std::FILE *in = std::fopen(argv[i], "rb");
        std::string text;
        if (in == nullptr || !ReadAll(in, text)) {
            std::fprintf(stderr, "formulalex: cannot read %s\n", argv[i]);
            status = 1;
        } else {
            PrintTokens(text);
        }
        if (in) std::fclose(in);
    }
    return status;
}
