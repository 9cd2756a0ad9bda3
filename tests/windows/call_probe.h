// SPDX-License-Identifier: MIT
// Calls a function at an address with up to eight pointer-sized arguments
// and measures how many bytes of arguments the callee removed from the stack
// itself.  The compiler's own calls hide a convention mismatch (the frame
// pointer repairs the stack at the caller's return), so the probe pushes the
// arguments and reads the stack pointer around the call in assembly.
//
// 32-bit Windows: a cdecl function removes 0 bytes, a stdcall function 4 per
// argument.  64-bit Windows has one convention, and the callee removes 0.
#ifndef FORMULALEX_TESTS_WINDOWS_CALL_PROBE_H
#define FORMULALEX_TESTS_WINDOWS_CALL_PROBE_H

#include <cstdint>
#include <initializer_list>

struct ProbeResult {
    std::intptr_t popped;  // bytes of arguments the callee removed
    std::uintptr_t value;  // what the function returned (eax / rax)
};

ProbeResult ProbeCall(const void *function, std::initializer_list<std::uintptr_t> arguments);

// The bytes a callee of the given convention removes for `count` arguments on
// this architecture.
std::intptr_t CdeclPops(int count);
std::intptr_t StdcallPops(int count);

#endif
