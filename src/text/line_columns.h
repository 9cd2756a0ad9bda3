// SPDX-License-Identifier: MIT
// Lines and columns of byte offsets, as editors count them.
#ifndef FORMULALEX_TEXT_LINE_COLUMNS_H
#define FORMULALEX_TEXT_LINE_COLUMNS_H

#include <cstddef>

#include "text/encoding.h"

namespace formulalex {

// Line and columns of offsets into a text.  Lines count from 1; a CR, a LF
// or a CR LF ends a line.  Columns count from 1 since the line's start, in
// bytes and in characters of `encoding`; an offset inside a character (a
// `}` that is a GBK trail byte) has the character column of that character.
// The first line starts at `first_line_start`: after a byte-order mark,
// which editors do not show.  Offsets asked in increasing order cost one
// walk over the text in all; an earlier one starts the walk again.
class LineColumns {
public:
    LineColumns(const char *text, std::size_t length, Encoding encoding,
                std::size_t first_line_start)
        : text_(text),
          length_(length),
          encoding_(encoding),
          first_line_start_(first_line_start),
          scanned_(first_line_start),
          char_start_(first_line_start),
          line_start_(first_line_start) {}

    struct Place {
        std::size_t line, char_column, byte_column;
    };
    // Offsets past the text's end are its end.
    Place At(std::size_t offset);

private:
    const char *text_;
    std::size_t length_;
    Encoding encoding_;
    std::size_t first_line_start_;
    std::size_t scanned_;     // a character boundary at or past every offset asked
    std::size_t char_start_;  // the start of the last character counted
    std::size_t line_ = 1, line_start_;
    std::size_t chars_ = 0;  // characters from line_start_ to scanned_
};

}  // namespace formulalex

#endif
