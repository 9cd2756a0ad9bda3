// SPDX-License-Identifier: MIT
// What the programs that write docs/performance.md print alike: the
// machine's processor and figures at a fixed number of digits.
#ifndef FORMULALEX_BENCH_PAGE_TEXT_H
#define FORMULALEX_BENCH_PAGE_TEXT_H

#include <string>

namespace page {

// The processor's model name from /proc/cpuinfo; "unknown" without one.
std::string CpuModel();

// `value` with `digits` digits after the point.
std::string Fixed(double value, int digits);

}  // namespace page

#endif
