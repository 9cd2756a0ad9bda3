// SPDX-License-Identifier: MIT
// Upper-casing names and splitting keyword lists into words.
#include "common/words.h"

#include <set>
#include <utility>

namespace formulalex::common {

namespace {

// Compares plain bytes, so neither the locale nor a negative char matters. No GBK trail byte is a
// blank, as those start at 0x40.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

}  // namespace

std::string UpperCase(std::string text) {
    for (char &c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

char LowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerCase(std::string text) {
    for (char &c : text) c = LowerCase(c);
    return text;
}

std::vector<std::string> KeywordWords(std::string_view list) {
    std::vector<std::string> words;
    std::set<std::string> seen;
    for (std::size_t at = 0; at < list.size();) {
        if (IsBlank(list[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < list.size() && !IsBlank(list[end])) ++end;
        std::string word = UpperCase(std::string(list.substr(at, end - at)));
        // Words are compared after upper-casing, so "ma MA Ma" gives one MA, at the place of the
        // first.
        if (seen.insert(word).second) words.push_back(std::move(word));
        at = end;
    }
    return words;
}

std::string KeywordsIn(const std::string &list, Encoding encoding) {
    const Encoding written = GuessEncoding(list);
    // Plain ASCII is guessed as UTF-8, so for kGbk it goes through the loop below.
    if (written == encoding) return list;
    std::string out, word;
    bool matchable = true;
    // Ends the current word, keeping or dropping it whole, and resets the state for the next.
    // Between two blanks the word is empty and nothing is added.
    const auto end_word = [&] {
        if (matchable) out += word;
        word.clear();
        matchable = true;
    };
    for (std::size_t at = 0, length; at < list.size(); at += length) {
        if (IsBlank(list[at])) {
            end_word();
            out += list[at];
            length = 1;
            continue;
        }
        char32_t c;
        length = DecodeChar(list.data() + at, list.size() - at, written, c);
        const bool no_character = c == kReplacement && length == 1;
        // A failed word is still read up to its blank, so its remaining characters cannot pass for
        // a word of their own.
        if (no_character || !EncodeChar(c, encoding, word)) matchable = false;
    }
    // The last word may have no blank after it to end it.
    end_word();
    return out;
}

}  // namespace formulalex::common
