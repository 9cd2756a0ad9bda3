// SPDX-License-Identifier: MIT
// The peers' keyword lookup, written apart from the library's: the lists
// split at spaces, each set sorted, a name upper-cased and looked up by
// bisection, with no allocation for names of ordinary length, so that the
// peers' name action costs no more than the library's.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "formulalex.h"
#include "support/peers/peer.h"

namespace peers {

namespace {
void Split(const char *list, std::vector<std::string> &out) {
    out.clear();
    if (list == nullptr || *list == '\0') return;
    std::string piece;
    for (const char *p = list;; ++p) {
        if (*p == ' ' || *p == '\0') {
            out.push_back(piece);
            piece.clear();
            if (*p == '\0') break;
        } else {
            piece += *p;
        }
    }
}
}  // namespace

void Keywords::Load(const char *words0, const char *words1) {
    Split(words0, sets_[0]);
    Split(words1, sets_[1]);
    for (std::vector<std::string> &set : sets_) std::sort(set.begin(), set.end());
}

int Keywords::NameCode(const char *name) const { return NameCode(name, std::strlen(name)); }

int Keywords::NameCode(const char *name, std::size_t length) const {
    if (sets_[0].empty() && sets_[1].empty()) return TOKEN_NAME;
    char small[64];
    std::string large;
    char *upper = small;
    if (length > sizeof small) {
        large.resize(length);
        upper = &large[0];
    }
    for (std::size_t i = 0; i < length; ++i) {
        const char c = name[i];
        upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    const std::string_view key(upper, length);
    const auto less = [](const std::string &entry, std::string_view k) {
        return std::string_view(entry) < k;
    };
    for (int set = 0; set < 2; ++set) {
        const auto it = std::lower_bound(sets_[set].begin(), sets_[set].end(), key, less);
        if (it != sets_[set].end() && std::string_view(*it) == key)
            return set == 0 ? TOKEN_KEYWORD1 : TOKEN_KEYWORD2;
    }
    return TOKEN_NAME;
}

}  // namespace peers
