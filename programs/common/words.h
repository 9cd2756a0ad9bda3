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

#include "common/text_encoding.h"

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

// A keyword list for names of a text in `encoding` (kUtf8 or kGbk): the
// list is read as the library guesses (UTF-8 when it is UTF-8, as a command
// line, a setting or a UTF-8 file gives it; else GBK) and its words written
// in `encoding`, so that they match the names as the text spells them.  A
// word with a character that `encoding` cannot hold, or with a byte that
// begins no character, could match no name there, and is left out.  The
// blanks between words stay as they are; a list already in `encoding`
// (plain ASCII among them) comes back as it is.
std::string KeywordsIn(const std::string &list, Encoding encoding);

}  // namespace formulalex::common

#endif
