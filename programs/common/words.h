// SPDX-License-Identifier: MIT
// The case rules and the word splitting of keyword lists, as the programs
// see them.  They are the library's own rules (the list is handed to it
// upper-cased and blank-separated), written again here because the programs
// reach the library through its public header alone.
#ifndef FORMULALEX_COMMON_WORDS_H
#define FORMULALEX_COMMON_WORDS_H

#include <string>
#include <string_view>
#include <vector>

namespace formulalex::common {

// `text` with the ASCII letters a to z upper-cased; every other byte
// unchanged, whatever the locale.
std::string UpperCase(std::string text);

// `c`, or `text`, with the ASCII letters A to Z lower-cased; every other
// byte unchanged (protocol header names, the case a client typed).
char LowerCase(char c);
std::string LowerCase(std::string text);

// The words of a keyword list: the pieces between runs of blanks (space,
// tab, CR, LF, FF, VT), upper-cased, in order, without repeats.
std::vector<std::string> KeywordWords(std::string_view list);

}  // namespace formulalex::common

#endif
