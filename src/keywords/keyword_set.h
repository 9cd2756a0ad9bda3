// SPDX-License-Identifier: MIT
// A keyword set: the entries of one space-separated word list, kept in
// ascending unsigned byte order, and a hash table over them, so that a name
// is mostly found with one hash and one comparison (a lookup per name is on
// the path of every styled name).  A list whose words the table cannot
// spread is searched by bisection instead.
#ifndef FORMULALEX_KEYWORDS_KEYWORD_SET_H
#define FORMULALEX_KEYWORDS_KEYWORD_SET_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace formulalex {

// c with the ASCII letters a to z upper-cased; every other byte unchanged,
// whatever the locale.  The one case rule of keyword lists, lookups and
// lexer names.
inline char UpperCasedAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

// The most bytes a word list may hold: far more than any real list, and
// a bound on the memory a set takes (about 13 bytes a byte at the most, for
// a list of one-letter words).
inline constexpr std::size_t kMaxWordList = std::size_t{4} << 20;

// True when the list before its NUL holds more than kMaxWordList bytes;
// reads no further than the byte after the bound.
bool WordListTooLong(const char *list);

// What loading a list did to a set.
enum class LoadResult {
    UNCHANGED,  // the set holds the entries it held: a null list, or the same words
    CHANGED,    // the set holds other entries
    REFUSED,    // the list was refused (longer than kMaxWordList); the set is empty
};

class KeywordSet {
public:
    // Replaces the content with the entries of `list`: the pieces between
    // space bytes (0x20), empty pieces included, so k spaces give k + 1
    // entries.  Only the space separates; tabs and line feeds are ordinary
    // bytes.  An empty list gives no entries.  A null list changes nothing.
    // Says whether the entries changed: the same entries in any order, as
    // many times each, are no change.  A list longer than kMaxWordList
    // empties the set and is REFUSED.  Memory that runs out throws
    // std::bad_alloc and leaves the set as it was.
    LoadResult Load(const char *list);

    // True when the `length` bytes at `text`, with the ASCII letters a to z
    // upper-cased (no other byte changes, whatever the locale), equal an
    // entry exactly.  The text itself is not modified and not copied.
    bool ContainsUpperCased(const char *text, std::size_t length) const {
        return ContainsUpperCased(text, length, HashUpperCased(text, length));
    }
    // The same, given HashUpperCased(text, length): a name looked up in
    // both sets is hashed once.
    bool ContainsUpperCased(const char *text, std::size_t length, std::uint32_t hash) const;

    // The hash a lookup uses: FNV-1a over the bytes with a to z upper-cased,
    // so that an entry and a name hash alike when a lookup takes them as
    // equal.
    static std::uint32_t HashUpperCased(const char *text, std::size_t length) {
        std::uint32_t h = 2166136261u;
        for (std::size_t i = 0; i < length; ++i) {
            h ^= static_cast<unsigned char>(UpperCasedAscii(text[i]));
            h *= 16777619u;
        }
        return h;
    }

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }

    // Frees every entry and the storage.
    void Clear();

private:
    struct Entry {
        std::size_t offset;  // into bytes_
        std::size_t length;
    };
    // The steps of Load, on a set of its own that then takes this one's place.
    void Split(const char *list);                     // bytes_ and entries_, in list order
    void Sort();                                      // entries_ in ascending byte order
    bool SameEntries(const KeywordSet &other) const;  // sorted entries, byte for byte
    void Index();                                     // slots_ and probes_
    bool Bisect(const char *text, std::size_t length) const;

    // All entries laid end to end in one block: loading a list costs three
    // allocations however many words it has.
    std::string bytes_;
    std::vector<Entry> entries_;
    // Open addressing over the entries: a slot holds an entry's index + 1,
    // or 0 when empty, and the entry's hash, which a lookup compares before
    // it compares bytes; a power of two, at least twice the distinct
    // entries.  No entry lies more than probes_ slots past its hash's slot,
    // so a lookup looks at probes_ + 1 slots at most.  Empty when the words
    // would have lain further (the list is then bisected).
    struct Slot {
        std::uint32_t entry;  // index + 1; 0: empty
        std::uint32_t hash;
    };
    std::vector<Slot> slots_;
    std::size_t probes_ = 0;
};

// A keyword set as scanners share it: looked up, never changed, through the
// handle, and alive while any handle holds it, so that one set loaded once
// serves many scans and is never freed under one of them.  A handle without
// a set is the empty set.
class SharedKeywordSet {
public:
    SharedKeywordSet() = default;
    explicit SharedKeywordSet(std::shared_ptr<const KeywordSet> set) noexcept
        : set_(std::move(set)) {}

    bool ContainsUpperCased(const char *text, std::size_t length) const {
        return set_ != nullptr && set_->ContainsUpperCased(text, length);
    }
    bool ContainsUpperCased(const char *text, std::size_t length, std::uint32_t hash) const {
        return set_ != nullptr && set_->ContainsUpperCased(text, length, hash);
    }
    bool empty() const { return set_ == nullptr || set_->empty(); }

private:
    std::shared_ptr<const KeywordSet> set_;
};

// A set of its own loaded from `list` (see KeywordSet::Load), held by a
// handle, and what the load said.  Memory that runs out throws
// std::bad_alloc.
SharedKeywordSet LoadShared(const char *list, LoadResult &result);

}  // namespace formulalex

#endif
