# SPDX-License-Identifier: MIT
# Configures and builds a parent project (parent/) that add_subdirectory()s
# the source tree and links formulalex: the build names its own paths, not
# the parent's.  The tokenizer example built there prints what it prints in
# the build tree, and the parent's build holds none of formulalex's tests.
# Then a parent with tests of its own that asks for the library alone
# (library_alone/), configured with the JSON library and GoogleTest out of
# reach: it needs neither, builds no program or test of formulalex, and
# keeps its own (empty) build type.
#   -DSOURCE_DIR -DWORK -DCC -DCXX -DEXPECTED_DIR
cmake_minimum_required(VERSION 3.16)
include(${CMAKE_CURRENT_LIST_DIR}/checks.cmake)
file(REMOVE_RECURSE "${WORK}")
run("configuring the parent project" ${CMAKE_COMMAND} -S "${SOURCE_DIR}/tests/install/parent"
    -B "${WORK}" "-DFORMULALEX_SOURCE_DIR=${SOURCE_DIR}" "-DCMAKE_C_COMPILER=${CC}"
    "-DCMAKE_CXX_COMPILER=${CXX}" "-DEXAMPLE=${SOURCE_DIR}/examples/c/tokenize.c")
run("building the parent project" ${CMAKE_COMMAND} --build "${WORK}" --parallel 4)
expect_clean_run("${EXPECTED_DIR}/tokenize.out" "${WORK}" "${WORK}/tokenize")
expect_clean_run("${EXPECTED_DIR}/command_line.out" "${SOURCE_DIR}"
                 "${WORK}/formulalex/programs/cli/formulalex" --format summary examples/mistakes.fml)
if(EXISTS "${WORK}/formulalex/tests/CTestTestfile.cmake")
  message(FATAL_ERROR "the parent's build of formulalex holds its tests (${WORK}/formulalex/tests)")
endif()

set(alone "${WORK}-library-alone")
file(REMOVE_RECURSE "${alone}")
run("configuring a parent that asks for the library alone" ${CMAKE_COMMAND}
    -S "${SOURCE_DIR}/tests/install/library_alone" -B "${alone}" "-DFORMULALEX_SOURCE_DIR=${SOURCE_DIR}"
    "-DCMAKE_C_COMPILER=${CC}" "-DCMAKE_CXX_COMPILER=${CXX}" "-DEXAMPLE=${SOURCE_DIR}/examples/c/tokenize.c"
    -DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
run("building the parent that asks for the library alone" ${CMAKE_COMMAND} --build "${alone}" --parallel 4)
expect_clean_run("${EXPECTED_DIR}/tokenize.out" "${alone}" "${alone}/tokenize")
foreach(part programs tests bench fuzz)
  if(EXISTS "${alone}/formulalex/${part}")
    message(FATAL_ERROR "a parent that asks for the library alone builds formulalex's ${part}/")
  endif()
endforeach()
file(STRINGS "${alone}/CMakeCache.txt" build_type REGEX "^CMAKE_BUILD_TYPE:")
if(NOT build_type MATCHES "^CMAKE_BUILD_TYPE:[A-Z]*=$")
  message(FATAL_ERROR "formulalex set the parent's build type: ${build_type}")
endif()
