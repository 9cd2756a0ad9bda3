// SPDX-License-Identifier: MIT
// The module's heap, for the texts and arrays that JavaScript hands over,
// and the module's operator new.  Everything else the package calls is the
// library's own C API.
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// The size of the allocation that failed, for the package to read from the
// instance after its trap; 0 for none.
std::size_t failed_allocation = 0;

// A size of 0 still gives a block of its own, so that null always means
// out of memory.
std::size_t AtLeastOne(std::size_t size) noexcept { return size != 0 ? size : 1; }

void *Allocate(std::size_t size) noexcept { return std::malloc(AtLeastOne(size)); }

void *AllocateAligned(std::size_t size, std::align_val_t alignment) noexcept {
    std::size_t align = static_cast<std::size_t>(alignment);
    if (align < sizeof(void *)) align = sizeof(void *);
    void *block = nullptr;
    return posix_memalign(&block, align, AtLeastOne(size)) == 0 ? block : nullptr;
}

void *OrTrap(void *block, std::size_t size) noexcept {
    if (block == nullptr) {
        failed_allocation = AtLeastOne(size);
        __builtin_trap();
    }
    return block;
}

}  // namespace

extern "C" {

// Null when memory cannot be had.
__attribute__((visibility("default"))) void *formulalex_web_alloc(std::size_t size) {
    return Allocate(size);
}

__attribute__((visibility("default"))) void formulalex_web_free(void *block) { std::free(block); }

__attribute__((visibility("default"))) std::size_t formulalex_web_failed_allocation() {
    return failed_allocation;
}

}  // extern "C"

// Debian's libc++ for wasm32 is built without exceptions, and its operator
// new answers null when memory cannot be had instead of throwing
// std::bad_alloc.  The library expects the throw, and would write through
// the null pointer: into the module's own data, since address 0 is memory
// like any other in WebAssembly.  These replace libc++'s (whose are weak):
// a failed allocation traps, and the package starts a fresh instance.  The
// nothrow forms still answer null, because their callers check it
// (formulalex_create, formulalex_check, the buffer of std::stable_sort).

void *operator new(std::size_t size) { return OrTrap(Allocate(size), size); }
void *operator new[](std::size_t size) { return OrTrap(Allocate(size), size); }
void *operator new(std::size_t size, std::align_val_t alignment) {
    return OrTrap(AllocateAligned(size, alignment), size);
}
void *operator new[](std::size_t size, std::align_val_t alignment) {
    return OrTrap(AllocateAligned(size, alignment), size);
}

void *operator new(std::size_t size, const std::nothrow_t & /*unused*/) noexcept {
    return Allocate(size);
}
void *operator new[](std::size_t size, const std::nothrow_t & /*unused*/) noexcept {
    return Allocate(size);
}
void *operator new(std::size_t size, std::align_val_t alignment,
                   const std::nothrow_t & /*unused*/) noexcept {
    return AllocateAligned(size, alignment);
}
void *operator new[](std::size_t size, std::align_val_t alignment,
                     const std::nothrow_t & /*unused*/) noexcept {
    return AllocateAligned(size, alignment);
}

// Every form frees with free(), whichever allocated.
void operator delete(void *block) noexcept { std::free(block); }
void operator delete[](void *block) noexcept { std::free(block); }
void operator delete(void *block, std::size_t /*size*/) noexcept { std::free(block); }
void operator delete[](void *block, std::size_t /*size*/) noexcept { std::free(block); }
void operator delete(void *block, const std::nothrow_t & /*unused*/) noexcept { std::free(block); }
void operator delete[](void *block, const std::nothrow_t & /*unused*/) noexcept {
    std::free(block);
}
void operator delete(void *block, std::align_val_t /*alignment*/) noexcept { std::free(block); }
void operator delete[](void *block, std::align_val_t /*alignment*/) noexcept { std::free(block); }
void operator delete(void *block, std::size_t /*size*/, std::align_val_t /*alignment*/) noexcept {
    std::free(block);
}
void operator delete[](void *block, std::size_t /*size*/, std::align_val_t /*alignment*/) noexcept {
    std::free(block);
}
void operator delete(void *block, std::align_val_t /*alignment*/,
                     const std::nothrow_t & /*unused*/) noexcept {
    std::free(block);
}
void operator delete[](void *block, std::align_val_t /*alignment*/,
                       const std::nothrow_t & /*unused*/) noexcept {
    std::free(block);
}
