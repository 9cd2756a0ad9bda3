// SPDX-License-Identifier: MIT
// Calls a function through an assembly probe that measures how much stack it removed.
#include "call_probe.h"

#include <cstddef>

// ProbeCallRaw(function, args[8], count, value) calls function with the
// first count arguments, stores what it returned in *value, and returns the stack pointer after the
// call minus the stack pointer at the call (after the arguments were pushed).
extern "C" std::intptr_t ProbeCallRaw(const void *function, const std::uintptr_t *args, int count,
                                      std::uintptr_t *value);

#if defined(__i386__)
// cdecl, so the symbol carries the leading underscore of 32-bit Windows.
asm(R"(
    .text
    .globl _ProbeCallRaw
_ProbeCallRaw:
    .intel_syntax noprefix
    push ebp
    mov ebp, esp
    push ebx
    push esi
    push edi
    mov esi, [ebp+12]
    mov ecx, [ebp+16]
    /* align so that esp is a multiple of 16 once the arguments are pushed */
    mov eax, esp
    lea edx, [ecx*4]
    sub eax, edx
    and eax, 15
    sub esp, eax
1:  test ecx, ecx
    jz 2f
    dec ecx
    push dword ptr [esi+ecx*4]
    jmp 1b
2:  mov ebx, esp
    call dword ptr [ebp+8]
    mov ecx, [ebp+20]
    mov [ecx], eax
    mov eax, esp
    sub eax, ebx
    lea esp, [ebp-12]
    pop edi
    pop esi
    pop ebx
    pop ebp
    ret
    .att_syntax prefix
)");
#elif defined(__x86_64__)
// Microsoft x64 convention: four arguments in rcx, rdx, r8, r9, the rest on
// the stack above 32 bytes of home space; rsp 16-aligned at the call.
asm(R"(
    .text
    .globl ProbeCallRaw
ProbeCallRaw:
    .intel_syntax noprefix
    push rbp
    mov rbp, rsp
    push rbx
    push rsi
    push rdi
    push r12
    mov r12, rcx
    mov rsi, rdx
    movsxd rdi, r8d
    mov [rbp+16], r9
    and rsp, -16
    /* an odd number of stack arguments needs one slot of padding */
    cmp rdi, 4
    jbe 2f
    test rdi, 1
    jz 2f
    sub rsp, 8
2:  mov rcx, rdi
3:  cmp rcx, 4
    jbe 4f
    dec rcx
    push qword ptr [rsi+rcx*8]
    jmp 3b
4:  sub rsp, 32
    mov rbx, rsp
    mov rcx, [rsi]
    mov rdx, [rsi+8]
    mov r8, [rsi+16]
    mov r9, [rsi+24]
    call r12
    mov rcx, [rbp+16]
    mov [rcx], rax
    mov rax, rsp
    sub rax, rbx
    lea rsp, [rbp-32]
    pop r12
    pop rdi
    pop rsi
    pop rbx
    pop rbp
    ret
    .att_syntax prefix
)");
#else
#error "the call probe knows 32-bit and 64-bit x86 only"
#endif

ProbeResult ProbeCall(const void *function, std::initializer_list<std::uintptr_t> arguments) {
    std::uintptr_t args[8] = {};
    std::size_t count = 0;
    for (std::uintptr_t a : arguments)
        if (count < 8) args[count++] = a;
    ProbeResult result{};
    result.popped = ProbeCallRaw(function, args, static_cast<int>(count), &result.value);
    return result;
}

std::intptr_t CdeclPops(int) { return 0; }

std::intptr_t StdcallPops(int count) {
#if defined(__i386__)
    return 4 * count;
#else
    (void)count;
    return 0;
#endif
}
