// SPDX-License-Identifier: MIT
// Where the default keyword lists are: keywords1.txt (common functions) and
// keywords2.txt (drawing functions), shipped in the source tree's share/ and
// installed to <prefix>/share/formulalex/.
#ifndef FORMULALEX_COMMON_DEFAULT_KEYWORDS_H
#define FORMULALEX_COMMON_DEFAULT_KEYWORDS_H

#include <string>

namespace formulalex::common {

// The path of default list `set` (0 or 1): in <exe dir>/../share/formulalex/
// when the file is there (an installed program), else in the source tree
// the program was built from (a program run in its build tree).  Empty
// when neither holds it.
std::string DefaultKeywordFile(int set);

}  // namespace formulalex::common

#endif
