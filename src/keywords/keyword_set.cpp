// SPDX-License-Identifier: MIT
// Keyword sets: loading a space-separated list into sorted entries and their
// hash table, and looking a name up with its a to z upper-cased.
#include "keywords/keyword_set.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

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

// The farthest an entry may lie from its hash's slot.  A list whose words
// would lie further (words made to collide) is bisected instead, so that
// neither loading nor a lookup can take long, whatever the list.
constexpr std::size_t kMostProbes = 32;

}  // namespace

bool WordListTooLong(const char *list) {
    return list != nullptr && std::memchr(list, '\0', kMaxWordList + 1) == nullptr;
}

LoadResult KeywordSet::Load(const char *list) {
    if (list == nullptr) return LoadResult::UNCHANGED;
    if (WordListTooLong(list)) {
        Clear();
        return LoadResult::REFUSED;
    }
    KeywordSet next;
    next.Split(list);
    next.Sort();
    if (next.SameEntries(*this)) return LoadResult::UNCHANGED;
    next.Index();
    bytes_.swap(next.bytes_);
    entries_.swap(next.entries_);
    slots_.swap(next.slots_);
    probes_ = next.probes_;
    return LoadResult::CHANGED;
}

void KeywordSet::Split(const char *list) {
    const std::size_t total = std::strlen(list);
    if (total == 0) return;
    bytes_.assign(list, total);
    entries_.reserve(static_cast<std::size_t>(std::count(list, list + total, ' ')) + 1);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= total; ++i) {
        if (i == total || list[i] == ' ') {
            entries_.push_back({start, i - start});
            start = i + 1;
        }
    }
}

void KeywordSet::Sort() {
    const char *base = bytes_.data();
    std::sort(entries_.begin(), entries_.end(), [base](const Entry &x, const Entry &y) {
        return Compare(base + x.offset, x.length, base + y.offset, y.length) < 0;
    });
}

bool KeywordSet::SameEntries(const KeywordSet &other) const {
    if (entries_.size() != other.entries_.size()) return false;
    for (std::size_t e = 0; e < entries_.size(); ++e) {
        const Entry &x = entries_[e], &y = other.entries_[e];
        if (Compare(bytes_.data() + x.offset, x.length, other.bytes_.data() + y.offset, y.length) !=
            0)
            return false;
    }
    return true;
}

// The table, in the sorted order: equal entries are neighbours, and only the
// first of them is entered.  Left empty when the words would lie too far
// from their slots (the set is then bisected).
void KeywordSet::Index() {
    if (entries_.empty() || entries_.size() >= (std::size_t{1} << 30)) return;
    std::size_t size = 16;
    while (size < 2 * entries_.size()) size *= 2;
    slots_.assign(size, Slot{0, 0});
    const std::size_t mask = size - 1;
    const char *base = bytes_.data();
    for (std::size_t e = 0; e < entries_.size(); ++e) {
        const Entry &x = entries_[e];
        if (e > 0 && Compare(base + x.offset, x.length, base + entries_[e - 1].offset,
                             entries_[e - 1].length) == 0)
            continue;
        const std::uint32_t hash = HashUpperCased(base + x.offset, x.length);
        std::size_t i = hash & mask, distance = 0;
        while (slots_[i].entry != 0 && distance <= kMostProbes) {
            i = (i + 1) & mask;
            ++distance;
        }
        if (distance > kMostProbes) {
            std::vector<Slot>().swap(slots_);
            probes_ = 0;
            return;
        }
        slots_[i] = Slot{static_cast<std::uint32_t>(e + 1), hash};
        if (distance > probes_) probes_ = distance;
    }
}

bool KeywordSet::ContainsUpperCased(const char *text, std::size_t length,
                                    std::uint32_t hash) const {
    if (slots_.empty()) return Bisect(text, length);
    const std::size_t mask = slots_.size() - 1;
    const char *base = bytes_.data();
    std::size_t i = hash & mask;
    for (std::size_t n = 0; n <= probes_ && slots_[i].entry != 0; ++n, i = (i + 1) & mask) {
        if (slots_[i].hash != hash) continue;
        const Entry &e = entries_[slots_[i].entry - 1];
        if (CompareUpperCased(base + e.offset, e.length, text, length) == 0) return true;
    }
    return false;
}

bool KeywordSet::Bisect(const char *text, std::size_t length) const {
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
    std::vector<Slot>().swap(slots_);
    probes_ = 0;
    std::vector<Entry>().swap(entries_);
    std::string().swap(bytes_);
}

SharedKeywordSet LoadShared(const char *list, LoadResult &result) {
    auto set = std::make_shared<KeywordSet>();
    result = set->Load(list);
    return SharedKeywordSet(std::move(set));
}

}  // namespace formulalex
