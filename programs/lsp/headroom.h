// SPDX-License-Identifier: MIT
// Growing a string or vector by a modest margin instead of doubling it.
#ifndef FORMULALEX_LSP_HEADROOM_H
#define FORMULALEX_LSP_HEADROOM_H

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace formulalex::lsp {

// Makes room for `size` elements.  When the container must grow, it gets
// an eighth more than that: a held document grows by a keystroke at a
// time, so reallocations stay rare (one per eighth of growth) while the
// room kept beyond the contents stays a small part of it, where the
// standard growth would double it.  The elements move to a container made
// with that room, as a string's reserve() may round up to twice its room.
template <typename Container>
void ReserveWithHeadroom(Container &c, std::size_t size) {
    if (size <= c.capacity()) return;
    Container grown;
    grown.reserve(size + size / 8);
    grown.insert(grown.end(), c.begin(), c.end());
    c.swap(grown);
}

// c[from, to) becomes the elements of [first, last), moving the elements
// after it once.
template <typename Container, typename Iterator>
void Splice(Container &c, std::size_t from, std::size_t to, Iterator first, Iterator last) {
    const std::size_t removed = to - from,
                      added = static_cast<std::size_t>(std::distance(first, last));
    const std::size_t common = std::min(removed, added);
    std::copy(first, first + static_cast<std::ptrdiff_t>(common),
              c.begin() + static_cast<std::ptrdiff_t>(from));
    if (removed > added) {
        c.erase(c.begin() + static_cast<std::ptrdiff_t>(from + common),
                c.begin() + static_cast<std::ptrdiff_t>(to));
    } else if (added > removed) {
        ReserveWithHeadroom(c, c.size() + added - removed);
        c.insert(c.begin() + static_cast<std::ptrdiff_t>(to),
                 first + static_cast<std::ptrdiff_t>(common), last);
    }
}

}  // namespace formulalex::lsp

#endif
