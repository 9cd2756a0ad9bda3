// SPDX-License-Identifier: MIT
// The scanner's start conditions under the tests' short names (the public
// header's, which the engine's equal), and their link with the initial
// style with which Lex resumes.
#ifndef FORMULALEX_TESTS_SUPPORT_START_CONDITIONS_H
#define FORMULALEX_TESTS_SUPPORT_START_CONDITIONS_H

#include "formulalex.h"

namespace cases {

using Start = formulalex_condition;
inline constexpr Start kInitial = FORMULALEX_INITIAL;
inline constexpr Start kString = FORMULALEX_IN_STRING;
inline constexpr Start kComment = FORMULALEX_IN_COMMENT;

// The initial style with which Lex resumes in a start condition, and the
// start condition an initial style gives (any style but those two: INITIAL).
inline int InitStyleFor(int start) {
    return start == kComment ? TOKEN_COMMENT : start == kString ? TOKEN_STRING : 0;
}
inline Start StartFor(int init_style) {
    return init_style == TOKEN_COMMENT ? kComment : init_style == TOKEN_STRING ? kString : kInitial;
}

}  // namespace cases

#endif
