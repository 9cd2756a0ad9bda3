/*
 * Finds the token code of a name by a linear search of two word lists, set 0 before set 1. Load
 * fills both lists through Split, which cuts them at spaces, and NameCode reads them.
 */
#include <algorithm>
#include <cstring>

#include "formulalex.h"
#include "peer.h"

namespace peers {

namespace {
void Split(const char *list, std::vector<std::string> &out) {
    out.clear();
    if (list == nullptr || *list == '\0') return;
    std::string piece;
    for (const char *p = list;; ++p) {
        if (*p == ' ' || *p == '\0') {
            // An empty piece is pushed too: " MA" gives "" and "MA".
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
}

int Keywords::NameCode(const char *name) const { return NameCode(name, std::strlen(name)); }

int Keywords::NameCode(const char *name, std::size_t length) const {
    // Only this copy is upper-cased, so lower-case list entries never match.
    std::string upper(name, length);
    for (char &c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (int set = 0; set < 2; ++set)
        if (std::find(sets_[set].begin(), sets_[set].end(), upper) != sets_[set].end())
            return set == 0 ? TOKEN_KEYWORD1 : TOKEN_KEYWORD2;
    return TOKEN_NAME;
}

}  // namespace peers
