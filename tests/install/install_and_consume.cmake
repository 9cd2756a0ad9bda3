# SPDX-License-Identifier: MIT
# Installs the build tree into a fresh prefix and checks what is there (the
# library's version links, share/formulalex/, the manual page, the licence),
# then builds the tokenizer example against the installed files: through
# find_package, and through pkg-config as C and as C++.  These programs, and
# the installed formulalex program with an empty environment, must run; the
# examples print what they print in the build tree.
#   -DBUILD_DIR -DSOURCE_DIR -DWORK -DLIBDIR -DCC -DCXX -DEXPECTED_DIR -DSHARED -DVERSION
cmake_minimum_required(VERSION 3.16)
include(${CMAKE_CURRENT_LIST_DIR}/checks.cmake)
file(REMOVE_RECURSE "${WORK}")
set(prefix "${WORK}/prefix")
set(expected "${EXPECTED_DIR}/tokenize.out")

run("cmake --install" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")
check_installed_files("${prefix}")

# The CMake package.
run("configuring the consumer" ${CMAKE_COMMAND} -S "${SOURCE_DIR}/tests/install/consumer"
    -B "${WORK}/consumer" "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_C_COMPILER=${CC}"
    "-DEXAMPLE=${SOURCE_DIR}/examples/c/tokenize.c")
run("building the consumer" ${CMAKE_COMMAND} --build "${WORK}/consumer")
expect_clean_run("${expected}" "${WORK}" "${WORK}/consumer/tokenize")

# The pkg-config file.
check_pkg_config_consumer("${prefix}" "${WORK}/tokenize_pc")
# The header serves C++ as well: the same program compiled as C++.
run("pkg-config" env "PKG_CONFIG_PATH=${prefix}/${LIBDIR}/pkgconfig" pkg-config --cflags --libs formulalex)
separate_arguments(flags UNIX_COMMAND "${output}")
run("compiling as C++ with pkg-config flags" "${CXX}" -x c++ "${SOURCE_DIR}/examples/c/tokenize.c" -x none
    ${flags} "-Wl,-rpath,${prefix}/${LIBDIR}" -o "${WORK}/tokenize_cxx")
expect_clean_run("${expected}" "${WORK}" "${WORK}/tokenize_cxx")

# The installed program finds the installed library, and says its version.
check_installed_tool("${prefix}")
run("installed formulalex" env -i "${prefix}/bin/formulalex" --version)
if(NOT output MATCHES "^formulalex [0-9]+\\.[0-9]+\\.[0-9]+\n$")
  message(FATAL_ERROR "installed formulalex --version printed ${output}")
endif()
