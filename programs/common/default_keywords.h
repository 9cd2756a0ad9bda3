// SPDX-License-Identifier: MIT
// Where the default keyword lists are, and reading keyword files: the
// default lists are keywords1.txt (common functions) and keywords2.txt
// (drawing functions), shipped in the source tree's share/, installed to
// <prefix>/share/formulalex/ and laid out in the build tree beside the
// programs (programs/share/formulalex/).
#ifndef FORMULALEX_COMMON_DEFAULT_KEYWORDS_H
#define FORMULALEX_COMMON_DEFAULT_KEYWORDS_H

#include <cstddef>
#include <string>

#include "common/read_file.h"

namespace formulalex::common {

// The most a keyword file may hold: far more than any real word list.
inline constexpr std::size_t kKeywordFileLimit = std::size_t(4) << 20;

// Reads the keyword file at `path` into `words`, as ReadText does with the
// bound kKeywordFileLimit: a keyword list ends at a NUL byte, as the
// library reads it, and `nul_offset` tells where.
ReadStatus ReadKeywordFile(const std::string &path, std::string &words, std::size_t &nul_offset);

// The path of default list `set` (0 or 1): <exe dir>/../share/formulalex/,
// found from the running program's own path, for an installed program and
// one in its build tree alike.  Empty when the file is not there: no other
// place is looked in.
std::string DefaultKeywordFile(int set);

// The words of default list `set`, up to a NUL; empty when the list is not
// installed or cannot be read.
std::string DefaultKeywords(int set);

}  // namespace formulalex::common

#endif
