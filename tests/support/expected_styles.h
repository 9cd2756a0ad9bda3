// SPDX-License-Identifier: MIT
// What an editor should show: the style of every byte of a document as the
// scanner gives it when the whole text is scanned in one go, token codes
// being the styles.  The real-editor tests compare the editors' styles with
// these.
#ifndef FORMULALEX_TESTS_SUPPORT_EXPECTED_STYLES_H
#define FORMULALEX_TESTS_SUPPORT_EXPECTED_STYLES_H

#include <string>
#include <vector>

namespace editor_tests {

// `words0` and `words1` are the editor's keyword lists, words separated by
// any blanks and written in any case.  The text must hold no NUL byte.
std::string ExpectedStyles(const std::string &text, const std::string &words0,
                           const std::string &words1);

// The fold level of each line (lines end at "\n", "\r\n" or a lone "\r") for
// a document with these styles, brace comments folding: a line that begins
// inside a brace comment (the line end before it styled as comment) is one
// level in, and the line on which such a comment opens is a header.
std::vector<int> ExpectedFoldLevels(const std::string &text, const std::string &styles);

}  // namespace editor_tests

#endif
