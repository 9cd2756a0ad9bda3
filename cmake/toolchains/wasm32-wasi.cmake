# SPDX-License-Identifier: MIT
# WebAssembly for the browser and Node: clang's wasm32-wasi target with
# Debian's wasi-libc, libc++ and compiler runtime for wasm32 (deps/web.txt).
#   cmake --preset wasm      (or -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/wasm32-wasi.cmake)
# The module is a reactor (no main): the JavaScript package calls its exports.
# CMake knows no WASI platform: a generic one, and FORMULALEX_WASI tells the
# project (CMakeLists.txt) to build the module and the package alone.
set(CMAKE_SYSTEM_NAME Generic)
set(FORMULALEX_WASI ON)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(triple wasm32-wasi)

find_program(FORMULALEX_WASM_CLANG NAMES clang-14 clang REQUIRED)
find_program(FORMULALEX_WASM_CLANGXX NAMES clang++-14 clang++ REQUIRED)
set(CMAKE_C_COMPILER ${FORMULALEX_WASM_CLANG})
set(CMAKE_CXX_COMPILER ${FORMULALEX_WASM_CLANGXX})
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER_TARGET ${triple})
find_program(CMAKE_AR NAMES llvm-ar-14 llvm-ar REQUIRED)
find_program(CMAKE_RANLIB NAMES llvm-ranlib-14 llvm-ranlib REQUIRED)

# Debian keeps wasi-libc's headers and archives in the multiarch folders of
# /usr, which clang's WASI driver finds with this sysroot.
set(CMAKE_SYSROOT /usr)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# No exceptions cross the boundary, and none are thrown inside: Debian's
# libc++ for wasm32 is built without them, so a failed allocation ends in a
# trap.  The library's own handlers of std::bad_alloc compile and stay idle.
set(CMAKE_CXX_FLAGS_INIT "-fignore-exceptions -D_LIBCPP_NO_EXCEPTIONS= -fno-rtti")
