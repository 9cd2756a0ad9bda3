// SPDX-License-Identifier: MIT
// A counting allocator for the programs that link counting_alloc.cpp: it
// replaces malloc, calloc, realloc and free for the whole process (the
// library and the C++ runtime's operator new included), forwarding to the C
// library's own allocator and counting calls and bytes in use.
#ifndef FORMULALEX_BENCH_COUNTING_ALLOC_H
#define FORMULALEX_BENCH_COUNTING_ALLOC_H

#include <cstddef>

namespace counting {

struct Counts {
    std::size_t allocations;  // malloc, calloc and realloc calls since Reset
    long long bytes_in_use;   // usable bytes allocated and not yet freed since Reset
    long long peak_bytes;     // the highest bytes_in_use since Reset
};

void Reset();  // zeroes the counts
// The peak starts again from the bytes in use now, the other counts kept:
// the peak of one step of a longer run.
void RestartPeak();
Counts Now();

}  // namespace counting

#endif
