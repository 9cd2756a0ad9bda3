#include "fuzz_support.h"

namespace fuzz {

namespace {
std::string Show(const std::string &bytes) {
    std::string out;
    char hex[8];
    for (unsigned char c : bytes.substr(0, 40)) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    if (bytes.size() > 40) out += "...";
    return out;
}
}  // namespace

std::string FirstDifference(const std::vector<Token> &got, const std::vector<Token> &want) {
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    std::string s = "token " + std::to_string(i) + ": got ";
    s += i < got.size() ? std::to_string(got[i].code) + " \"" + Show(got[i].text) + "\"" : "(end)";
    s += ", expected ";
    s += i < want.size() ? std::to_string(want[i].code) + " \"" + Show(want[i].text) + "\"" : "(end)";
    return s;
}

}  // namespace fuzz
