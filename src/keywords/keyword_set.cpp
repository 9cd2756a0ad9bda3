// SPDX-License-Identifier: MIT
// Keyword sets: loading a space-separated list into sorted entries, and
// looking a name up with its a to z upper-cased.
#include "keywords/keyword_set.h"

#include <algorithm>
#include <cstring>

namespace formulalex {

namespace {

// Byte-string order with unsigned bytes; a proper prefix sorts first.
int Compare(const char *a, std::size_t a_len, const char *b, std::size_t b_len) {
    const int c = std::memcmp(a, b, std::min(a_len, b_len));  // memcmp is unsigned
    if (c != 0) return c;
    return a_len < b_len ? -1 : (a_len > b_len ? 1 : 0);
}

// Compares an entry with a text whose a to z are taken as A to Z.
int CompareUpperCased(const char *entry, std::size_t entry_len, const char *text,
                      std::size_t text_len) {
    const std::size_t n = std::min(entry_len, text_len);
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned a = static_cast<unsigned char>(entry[i]);
        const unsigned b = static_cast<unsigned char>(UpperCasedAscii(text[i]));
        if (a != b) return a < b ? -1 : 1;
    }
    return entry_len < text_len ? -1 : (entry_len > text_len ? 1 : 0);
}

}  // namespace

void KeywordSet::Load(const char *list) {
    if (list == nullptr) return;
    std::string bytes;
    std::vector<Entry> entries;
    const std::size_t total = std::strlen(list);
    if (total > 0) {
        bytes.assign(list, total);
        entries.reserve(static_cast<std::size_t>(std::count(list, list + total, ' ')) + 1);
        std::size_t start = 0;
        for (std::size_t i = 0; i <= total; ++i) {
            if (i == total || list[i] == ' ') {
                entries.push_back({start, i - start});
                start = i + 1;
            }
        }
        const char *base = bytes.data();
        std::sort(entries.begin(), entries.end(), [base](const Entry &x, const Entry &y) {
            return Compare(base + x.offset, x.length, base + y.offset, y.length) < 0;
        });
    }
    bytes_.swap(bytes);
    entries_.swap(entries);
}

bool KeywordSet::ContainsUpperCased(const char *text, std::size_t length) const {
    const char *base = bytes_.data();
    // Lower bound of the upper-cased text: the first entry not less than it.
    std::size_t lo = 0, hi = entries_.size();
    int found = -1;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const Entry &e = entries_[mid];
        const int c = CompareUpperCased(base + e.offset, e.length, text, length);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid;
            found = c;
        }
    }
    return lo < entries_.size() && found == 0;
}

void KeywordSet::Clear() {
    std::vector<Entry>().swap(entries_);
    std::string().swap(bytes_);
}

}  // namespace formulalex
