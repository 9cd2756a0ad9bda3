// SPDX-License-Identifier: MIT
// A replacement of malloc and free that counts blocks and bytes, for the memory check.
#include "counting_alloc.h"

#include <malloc.h>

#include <atomic>

extern "C" {
// The wrappers must call these glibc names: a plain malloc inside the replacement would call
// itself without end.
void *__libc_malloc(std::size_t);
void *__libc_calloc(std::size_t, std::size_t);
void *__libc_realloc(void *, std::size_t);
void __libc_free(void *);
}

namespace counting {

namespace {

std::atomic<std::size_t> g_allocations{0};
// Signed because Reset zeroes it while older blocks are still live; freeing such a block later
// takes the count below zero.
std::atomic<long long> g_in_use{0};
std::atomic<long long> g_peak{0};

void Added(void *p) {
    if (p == nullptr) return;
    // fetch_add returns the value from before the addition, so the size is added again: 100 bytes
    // in use plus a block of 24 gives 124.
    const long long now = g_in_use.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                          static_cast<long long>(malloc_usable_size(p));
    long long peak = g_peak.load();
    // A failed exchange reloads peak, so the loop ends once this thread's total is stored or
    // another thread has stored one at least as high.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}

void Removed(void *p) {
    if (p != nullptr) g_in_use.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
}

}  // namespace

void Reset() {
    g_allocations = 0;
    g_in_use = 0;
    g_peak = 0;
}

void RestartPeak() { g_peak = g_in_use.load(); }

Counts Now() { return {g_allocations.load(), g_in_use.load(), g_peak.load()}; }

}  // namespace counting

using namespace counting;

extern "C" __attribute__((visibility("default"))) void *malloc(std::size_t size) {
    void *p = __libc_malloc(size);
    ++g_allocations;
    Added(p);
    return p;
}

extern "C" __attribute__((visibility("default"))) void *calloc(std::size_t n, std::size_t size) {
    void *p = __libc_calloc(n, size);
    ++g_allocations;
    Added(p);
    return p;
}

extern "C" __attribute__((visibility("default"))) void *realloc(void *old, std::size_t size) {
    // The old size must be read before the call, which may free the block. The peak therefore
    // never counts old and new block together.
    Removed(old);
    void *p = __libc_realloc(old, size);
    ++g_allocations;
    // A failed realloc leaves the old block allocated.
    Added(p != nullptr || size == 0 ? p : old);
    return p;
}

extern "C" __attribute__((visibility("default"))) void free(void *p) {
    // The size can be read only while the block is still allocated.
    Removed(p);
    __libc_free(p);
}
