// SPDX-License-Identifier: MIT
// The problem finder's work grows as its input does: the bytes it asks of
// the allocator for a text of many problems grow about as the problems do,
// not as their square.  This program counts every allocation (the library
// takes its operator new from the program; under valgrind, which brings an
// operator new of its own, the stage leaves it out).
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "formulalex.h"

// (GCC cannot see that the replaced new and delete below are a pair.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::size_t allocated = 0;
}  // namespace

// Every form of the plain operators, so that every block is taken and
// given back by one pair (the sanitizers check that they match).
void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
    allocated += size;
    return std::malloc(size != 0 ? size : 1);
}
void *operator new(std::size_t size) {
    if (void *p = operator new(size, std::nothrow)) return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size) { return operator new(size); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept {
    return operator new(size, std::nothrow);
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }

namespace {

std::size_t BytesToCheck(std::size_t problems) {
    const std::string text(problems, '}');
    const std::size_t before = allocated;
    formulalex_problems *p =
        formulalex_check(text.data(), text.size(), FORMULALEX_UTF8, FORMULALEX_INITIAL);
    EXPECT_EQ(formulalex_problem_count(p), problems);
    formulalex_problems_free(p);
    return allocated - before;
}

TEST(AllocationsCounted, CheckGrowsAsTheProblemsDo) {
    const std::size_t small = BytesToCheck(4096), large = BytesToCheck(16 * 4096);
    EXPECT_LT(large, 32 * small) << small << " bytes for 4096 problems, " << large
                                 << " for 16 times as many";
}

}  // namespace
