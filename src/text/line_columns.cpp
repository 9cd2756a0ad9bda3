// SPDX-License-Identifier: MIT
// Lines and columns of byte offsets.
#include "text/line_columns.h"

namespace formulalex {

LineColumns::Place LineColumns::At(std::size_t offset) {
    if (offset > length_) offset = length_;
    // Before the last character counted, or at a line end counted already:
    // the walk starts again.
    if (offset < scanned_ && (offset < char_start_ || line_start_ == scanned_)) {
        scanned_ = char_start_ = line_start_ = first_line_start_;
        line_ = 1;
        chars_ = 0;
    }
    while (scanned_ < offset) {
        char32_t cp;
        const std::size_t len = DecodeChar(text_ + scanned_, length_ - scanned_, encoding_, cp);
        // CR, LF and CR LF end a line, as in editors: a CR before a LF is
        // the last character of its line, and the LF ends it.
        const bool crlf = cp == '\r' && scanned_ + 1 < length_ && text_[scanned_ + 1] == '\n';
        if (cp == '\n' || (cp == '\r' && !crlf)) {
            ++line_;
            line_start_ = scanned_ + 1;
            chars_ = 0;
        } else {
            ++chars_;
        }
        char_start_ = scanned_;
        scanned_ += len;
    }
    // An offset before the first line's start (inside the byte-order mark)
    // is that line's first column.
    const std::size_t from = offset < line_start_ ? line_start_ : offset;
    // Past the offset: it lies inside the last character counted.
    return {line_, chars_ + (scanned_ > from ? 0 : 1), from - line_start_ + 1};
}

}  // namespace formulalex
