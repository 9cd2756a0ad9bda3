// SPDX-License-Identifier: MIT
// What the Windows test programs share.  They run under wine without a test
// framework: each check counts, a failed one says what failed, and the
// program ends with the plain "N passed, N failed" line and its status.  And
// they load the formulalex.dll that the build put beside them.
#ifndef FORMULALEX_TESTS_WINDOWS_HOST_CHECKS_H
#define FORMULALEX_TESTS_WINDOWS_HOST_CHECKS_H

#include <windows.h>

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

// The path of formulalex.dll in this program's own folder.
inline std::string DllBesideThisProgram() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path, n);
    const std::size_t slash = dir.find_last_of("\\/");
    dir.resize(slash == std::string::npos ? 0 : slash + 1);
    return dir + "formulalex.dll";
}

}  // namespace host_checks

#endif
