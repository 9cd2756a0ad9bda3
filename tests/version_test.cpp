// SPDX-License-Identifier: MIT
// The version a host reads from the library it loaded: the project version
// of the build, the same as the header's.
#include <gtest/gtest.h>

#include <string>

#include "formulalex.h"

namespace {

TEST(Version, TheLoadedLibraryGivesTheProjectVersion) {
    const char *version = formulalex_version();
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version, FORMULALEX_PROJECT_VERSION);
    EXPECT_STREQ(version, FORMULALEX_VERSION) << "the header belongs to this library";
    EXPECT_EQ(formulalex_version(), version) << "one text of static storage";
}

TEST(Version, IsMajorMinorPatch) {
    const std::string version = formulalex_version();
    std::size_t dots = 0;
    bool digit_before = false, ok = !version.empty();
    for (char c : version) {
        if (c == '.') {
            ok = ok && digit_before;
            ++dots;
            digit_before = false;
        } else {
            ok = ok && c >= '0' && c <= '9';
            digit_before = true;
        }
    }
    EXPECT_TRUE(ok && digit_before && dots == 2) << version;
}

}  // namespace
