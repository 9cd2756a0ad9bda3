// SPDX-License-Identifier: MIT
// The checks of the Windows test programs, which run under wine without a
// test framework: each check counts, a failed one says what failed, and the
// program ends with the plain "N passed, N failed" line and its status.
#ifndef FORMULALEX_TESTS_WINDOWS_HOST_CHECKS_H
#define FORMULALEX_TESTS_WINDOWS_HOST_CHECKS_H

#include <cstdio>
#include <string>

namespace host_checks {

inline int passed = 0;
inline int failed = 0;

inline bool Check(bool ok, const std::string &what) {
    if (ok) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAILED: %s\n", what.c_str());
    }
    return ok;
}

// The closing line and the program's status.
inline int Summary() {
    std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}

}  // namespace host_checks

#endif
