// SPDX-License-Identifier: MIT
// The module's heap, for the texts and arrays that JavaScript hands over.
// Everything else the package calls is the library's own C API.
#include <cstddef>
#include <cstdlib>

extern "C" {

// Null when memory cannot be had; a size of 0 still gives a block of its
// own, so that null always means out of memory.
__attribute__((visibility("default"))) void *formulalex_web_alloc(std::size_t size) {
    return std::malloc(size != 0 ? size : 1);
}

__attribute__((visibility("default"))) void formulalex_web_free(void *block) { std::free(block); }

}  // extern "C"
