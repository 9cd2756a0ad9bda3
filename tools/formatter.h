// The three outputs of formulalex.  A formatter receives the scanned files
// one by one and writes to the stream it was made with.
#ifndef FORMULALEX_TOOLS_FORMATTER_H
#define FORMULALEX_TOOLS_FORMATTER_H

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "editor_host.h"
#include "text_encoding.h"

namespace tool {

// One scanned file.
struct Input {
    std::string name;         // as given, "<stdin>" for standard input
    std::string text;         // the scanned bytes: up to the first NUL, if any
    std::size_t nul_offset;   // offset of that NUL, or std::string::npos
    Encoding encoding;        // kUtf8 or kGbk
    bool encoding_guessed;
    int initial_style;        // the style before the text (--start)
    std::vector<Token> tokens;
};

class Formatter {
public:
    virtual ~Formatter() = default;
    virtual void File(const Input &input) = 0;
    // Called once after the last file.
    virtual void End() {}
};

// One line per token.  With `several_files`, each file's lines follow a
// line "# NAME"; with `colour`, names and texts carry ANSI colours.
std::unique_ptr<Formatter> MakeTokenList(std::FILE *out, bool several_files, bool colour);
// One HTML page for all the files, written by End.
std::unique_ptr<Formatter> MakeHtmlPage(std::FILE *out);
// Counts per kind and the problems found, per file.
std::unique_ptr<Formatter> MakeSummary(std::FILE *out);

}  // namespace tool

#endif
