// SPDX-License-Identifier: MIT
// The library's version, as the build gives it: the project version of
// CMakeLists.txt, the one source of the version of every part of the build.
#include "formulalex.h"

#ifndef FORMULALEX_BUILD_VERSION
#error "FORMULALEX_BUILD_VERSION is defined by the build (CMakeLists.txt)"
#endif

extern "C" {

FORMULALEX_API const char *FORMULALEX_CDECL formulalex_version(void) {
    return FORMULALEX_BUILD_VERSION;
}

}  // extern "C"
