// SPDX-License-Identifier: MIT
// Runs code in a child process whose address space is capped a little above
// what it already uses, so that a large allocation fails for real.  For the
// tests that check a failed allocation ends a scan, not the process.
// AddressSanitizer cannot run under such a cap, so those tests are left out
// of the sanitizer builds.
#ifndef FORMULALEX_TESTS_ADDRESS_SPACE_LIMIT_H
#define FORMULALEX_TESTS_ADDRESS_SPACE_LIMIT_H

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

#if defined(FORMULALEX_SANITIZE) || defined(__SANITIZE_ADDRESS__)
#define FORMULALEX_NO_ADDRESS_SPACE_LIMIT 1
#endif

namespace testing_support {

// Caps this process's address space at its present size plus `headroom`
// bytes.  False when the present size cannot be read.
inline bool LimitAddressSpace(std::size_t headroom) {
    std::FILE *statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return false;
    unsigned long pages = 0;
    const bool read = std::fscanf(statm, "%lu", &pages) == 1;
    std::fclose(statm);
    if (!read) return false;
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max =
        static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

}  // namespace testing_support

#endif
