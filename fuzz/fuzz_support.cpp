// SPDX-License-Identifier: MIT
// What the fuzz targets share: reading an input, the reference tokens, checks.
#include "fuzz_support.h"

#include "support/escape.h"

namespace fuzz {

std::string FirstDifference(const std::vector<Token> &got, const std::vector<Token> &want) {
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    std::string s = "token " + std::to_string(i) + ": got ";
    s += i < got.size() ? std::to_string(got[i].code) + " \"" +
                              escape::EscapePrefix(got[i].text.data(), got[i].text.size()) + "\""
                        : "(end)";
    s += ", expected ";
    s += i < want.size() ? std::to_string(want[i].code) + " \"" +
                               escape::EscapePrefix(want[i].text.data(), want[i].text.size()) + "\""
                         : "(end)";
    return s;
}

}  // namespace fuzz
