// SPDX-License-Identifier: MIT
// The editor's side of a text-range request, for the stand-in editor that
// plays the editor for Lex: the range, cut to the document, copied into the
// record's buffer with its NUL.  Header-only.
#ifndef FORMULALEX_TESTS_SUPPORT_TEXT_RANGE_H
#define FORMULALEX_TESTS_SUPPORT_TEXT_RANGE_H

#include <cstring>
#include <string>

#include "exports/editor_binding.h"

namespace testing_support {

// Returns the count of bytes copied.
inline long FillTextRange(const std::string &document, formulalex::exports::TextRange &range) {
    const long size = static_cast<long>(document.size());
    const long first = range.first < 0 ? 0 : (range.first > size ? size : range.first);
    const long last = range.last < first ? first : (range.last > size ? size : range.last);
    std::memcpy(range.text, document.data() + first, static_cast<std::size_t>(last - first));
    range.text[last - first] = '\0';
    return last - first;
}

}  // namespace testing_support

#endif
