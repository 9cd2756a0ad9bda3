// SPDX-License-Identifier: MIT
// The searches that carry the walk over the bytes on which its state stays
// the same.  FindExit is the one through a comment's or a string's body:
// from p to the first byte that is one of `exits` (at most four bytes) or a
// NUL, the end marker, which always comes.  It is where a long comment's
// scan spends its time, so it reads sixteen bytes a step with SSE2 wherever
// the processor has it (every x86-64 one; a 32-bit x86 one is asked once),
// instead of the C library's strcspn: some runtimes, Windows' among them,
// search a byte at a time.  SkipRun is the one over a name's bytes, a few
// ranges of them, for the compiled form of the automaton; without SSE2 it
// looks at a byte at a time.
//
// The vector search reads whole aligned blocks of sixteen bytes, so it may
// read a few bytes before p and after the marker, but never outside the
// blocks that hold them: an aligned block never straddles a page, so those
// reads cannot fault.  Builds under the address, thread and memory
// sanitizers, which would take those bytes for a fault, take strcspn, which
// they know.
#ifndef FORMULALEX_SCANNER_EXIT_SEARCH_H
#define FORMULALEX_SCANNER_EXIT_SEARCH_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define FORMULALEX_EXIT_SEARCH_PLAIN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FORMULALEX_EXIT_SEARCH_PLAIN 1
#endif

#if (defined(__x86_64__) || defined(__i386__)) && !defined(FORMULALEX_EXIT_SEARCH_PLAIN)
#define FORMULALEX_EXIT_SEARCH_SSE2 1
#include <emmintrin.h>
#endif

namespace formulalex {

// Up to eight ranges of bytes: `first` and the `count` - 1 bytes after it
// (count 1 to 255).
struct RunSet {
    int size;
    struct Range {
        unsigned char first;
        unsigned char count;
    } ranges[8];
};

#if defined(FORMULALEX_EXIT_SEARCH_SSE2)

// The bytes of the aligned block that are a NUL or one of the exits, as a
// mask (bit i for byte i).
__attribute__((target("sse2"))) inline unsigned ExitsIn(const char *block, const __m128i (&e)[4]) {
    const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i *>(block));
    const __m128i any =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()), _mm_cmpeq_epi8(v, e[0])),
                     _mm_or_si128(_mm_cmpeq_epi8(v, e[1]),
                                  _mm_or_si128(_mm_cmpeq_epi8(v, e[2]), _mm_cmpeq_epi8(v, e[3]))));
    return static_cast<unsigned>(_mm_movemask_epi8(any));
}

__attribute__((target("sse2"))) inline char *FindExitSse2(char *p, const char *exits) {
    // One vector per exit byte; missing ones repeat the NUL's, which every
    // search looks for anyway.
    __m128i e[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(),
                    _mm_setzero_si128()};
    for (int i = 0; i < 4 && exits[i] != '\0'; ++i) e[i] = _mm_set1_epi8(exits[i]);
    const unsigned before = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p) & 15);
    char *block = p - before;
    // The first block's bytes before p do not count.
    unsigned found = ExitsIn(block, e) & (0xFFFFu << before);
    while (found == 0) {
        block += 16;
        found = ExitsIn(block, e);
    }
    return block + __builtin_ctz(found);
}

// The bytes of the aligned block that are in none of the ranges, as a mask.
// A range's bytes, shifted so that its first is -128, are the signed bytes
// below -128 + count.
__attribute__((target("sse2"))) inline unsigned OutsideRuns(const char *block, const RunSet &set) {
    const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i *>(block));
    __m128i in = _mm_setzero_si128();
    // Unrolled, so that with the set a constant the ranges are too.
#pragma GCC unroll 8
    for (int i = 0; i < set.size; ++i) {
        const RunSet::Range r = set.ranges[i];
        const __m128i shifted = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - r.first)));
        in = _mm_or_si128(
            in, _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(0x80 + r.count))));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(in)) ^ 0xFFFFu;
}

__attribute__((target("sse2"))) inline char *SkipRunSse2(char *p, const RunSet &set) {
    const unsigned before = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p) & 15);
    char *block = p - before;
    unsigned found = OutsideRuns(block, set) & (0xFFFFu << before);
    while (found == 0) {
        block += 16;
        found = OutsideRuns(block, set);
    }
    return block + __builtin_ctz(found);
}

#endif

inline bool InRun(const RunSet &set, char byte) {
    const unsigned b = static_cast<unsigned char>(byte);
    bool in = false;
#pragma GCC unroll 8
    for (int i = 0; i < set.size; ++i) {
        const RunSet::Range r = set.ranges[i];
        in = in || b - unsigned{r.first} < unsigned{r.count};
    }
    return in;
}

// The first byte from p on that is in none of the ranges of `set`, which
// must leave out NUL (the end marker stops the search).
inline char *SkipRun(char *p, const RunSet &set) {
#if defined(FORMULALEX_EXIT_SEARCH_SSE2)
#if defined(__x86_64__) || defined(__SSE2__)
    return SkipRunSse2(p, set);
#else
    if (__builtin_cpu_supports("sse2")) return SkipRunSse2(p, set);
#endif
#endif
    while (InRun(set, *p)) ++p;
    return p;
}

// The first byte from p on that is in `exits` or is a NUL.
inline char *FindExit(char *p, const char *exits) {
#if defined(FORMULALEX_EXIT_SEARCH_SSE2)
#if defined(__x86_64__) || defined(__SSE2__)
    return FindExitSse2(p, exits);
#else
    if (__builtin_cpu_supports("sse2")) return FindExitSse2(p, exits);
#endif
#endif
    return p + std::strcspn(p, exits);
}

}  // namespace formulalex

#endif
