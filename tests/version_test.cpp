// SPDX-License-Identifier: MIT
// The version a host reads from the library it loaded: the project version
// of the build, the same as the header's.
#include <gtest/gtest.h>

#include <string>

#include "formulalex.h"

namespace {

// The three tests tie the text returned at run time to the header's macros: one compares the
// texts, one scans the form character by character, and one rebuilds text and packed number from
// the numeric macros.
TEST(Version, TheLoadedLibraryGivesTheProjectVersion) {
    const char *version = formulalex_version();
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version, FORMULALEX_PROJECT_VERSION);
    EXPECT_STREQ(version, FORMULALEX_VERSION) << "the header belongs to this library";
    // EXPECT_EQ on two char pointers compares addresses, not characters, so a second call must
    // return the same pointer.
    EXPECT_EQ(formulalex_version(), version) << "one text of static storage";
}

TEST(Version, IsMajorMinorPatch) {
    const std::string version = formulalex_version();
    std::size_t dots = 0;
    bool digit_before = false, ok = !version.empty();
    for (char c : version) {
        if (c == '.') {
            // A dot needs a digit since the previous dot or the start, so "1..2" and ".1.2" fail
            // here; a trailing dot, as in "1.2.", is caught after the loop.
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

// The numbers say what the text says, and order releases.
TEST(Version, TheNumbersAreTheText) {
    const std::string numbers = std::to_string(FORMULALEX_VERSION_MAJOR) + "." +
                                std::to_string(FORMULALEX_VERSION_MINOR) + "." +
                                std::to_string(FORMULALEX_VERSION_PATCH);
    EXPECT_EQ(numbers, FORMULALEX_VERSION);
    // A part of 256 would carry into the next: 1.256.0 would pack to 0x020000, the same as 2.0.0.
    static_assert(FORMULALEX_VERSION_MINOR < 256 && FORMULALEX_VERSION_PATCH < 256,
                  "each number fits its byte of FORMULALEX_VERSION_NUMBER");
    EXPECT_EQ(FORMULALEX_VERSION_NUMBER, FORMULALEX_VERSION_MAJOR * 0x10000 +
                                             FORMULALEX_VERSION_MINOR * 0x100 +
                                             FORMULALEX_VERSION_PATCH);
#if FORMULALEX_VERSION_NUMBER < 0x010000
#error "the preprocessor reads the number"
#endif
}

}  // namespace
