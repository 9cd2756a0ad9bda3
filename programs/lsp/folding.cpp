// SPDX-License-Identifier: MIT
// Finding the foldable comments of a document.
#include "lsp/folding.h"

namespace formulalex::lsp {

namespace {

// Makes one pass over the tokens, following two things at once: an open brace comment, and a run
// of adjacent lines holding just a // comment. A range is written when its end is known, and
// whatever is still open after the last token is written then. Ranges within one line are dropped.
json Fold(std::size_t first, std::size_t last) {
    return {{"startLine", first}, {"endLine", last}, {"kind", "comment"}};
}

}  // namespace

json FoldingRanges(const Document &document, PositionEncoding encoding) {
    json out = json::array();
    const std::string &bytes = document.Bytes();
    Positions positions(document, encoding);
    bool in_comment = false;
    std::size_t comment_line = 0;
    // The run of lines that hold only a // comment: its first and last line.
    std::size_t run_first = 0, run_last = 0;
    bool in_run = false;
    std::size_t line_of_last_word = SIZE_MAX;
    for (const common::Token &t : document.Tokens()) {
        if (t.code == TOKEN_SPACE || t.code == TOKEN_NEWLINE) continue;
        const std::size_t line = positions.AtByte(t.offset).line;
        const char first = bytes[t.offset];
        if (t.code == TOKEN_COMMENT && !in_comment && first == '{') {
            in_comment = true, comment_line = line;
        } else if (t.code == TOKEN_COMMENT_END && in_comment) {
            in_comment = false;
            if (line > comment_line) out.push_back(Fold(comment_line, line));
        }
        // line_of_last_word still names the previous token's line here, so a // after code on its
        // line starts no run.
        if (t.code == TOKEN_COMMENT && !in_comment && first == '/' && line != line_of_last_word) {
            if (in_run && line == run_last + 1) {
                run_last = line;
            } else {
                if (in_run && run_last > run_first) out.push_back(Fold(run_first, run_last));
                in_run = true, run_first = run_last = line;
            }
        }
        line_of_last_word = line;
    }
    if (in_run && run_last > run_first) out.push_back(Fold(run_first, run_last));
    // An unclosed brace comment folds to the document's last line.
    if (in_comment) {
        const std::size_t last = positions.AtByte(bytes.size()).line;
        if (last > comment_line) out.push_back(Fold(comment_line, last));
    }
    return out;
}

}  // namespace formulalex::lsp
