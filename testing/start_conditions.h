// SPDX-License-Identifier: MIT
// The scanner's start conditions as the tests and the peers number them,
// and their link with the initial style with which Lex resumes.
#ifndef FORMULALEX_TESTING_START_CONDITIONS_H
#define FORMULALEX_TESTING_START_CONDITIONS_H

#include "../include/formulalex.h"

namespace cases {

enum Start { kInitial = 0, kString = 1, kComment = 2 };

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
