// SPDX-License-Identifier: MIT
// Runs code in a child process whose address space is capped a little above
// what it already uses, so that a large allocation fails for real.  For the
// tests that check a failed allocation ends a scan, not the process.
// AddressSanitizer cannot run under such a cap, so those tests are left out
// of the sanitizer builds.
#ifndef FORMULALEX_TESTS_ADDRESS_SPACE_LIMIT_H
#define FORMULALEX_TESTS_ADDRESS_SPACE_LIMIT_H

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>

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

// Runs `scan` in a child process (a death test) under a cap of `headroom`
// bytes above what the child already uses, which includes all the test made
// before the call; the child reports through its exit status (0 when every
// check held, 90 when the cap could not be set) and its standard error.
inline void InChildUnderCap(std::size_t headroom, const std::function<int()> &scan) {
    EXPECT_EXIT(
        {
            if (!LimitAddressSpace(headroom)) std::_Exit(90);
            std::_Exit(scan());
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace testing_support

#endif
