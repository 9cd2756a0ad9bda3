# SPDX-License-Identifier: MIT
# A test that lacks a package is registered all the same and reported by
# CTest as skipped, naming each missing package and its list, and never runs
# its body; with FORMULALEX_REQUIRE_ALL=1 it fails instead.  A test that has
# what it needs runs either way.
#   -DSOURCE_DIR -DWORK
cmake_minimum_required(VERSION 3.16)
file(REMOVE_RECURSE "${WORK}")

function(run_ctest)
  execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir "${WORK}" -V
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(status "${status}" PARENT_SCOPE)
  set(out "${out}${err}" PARENT_SCOPE)
endfunction()
function(expect pattern)
  if(NOT out MATCHES "${pattern}")
    message(FATAL_ERROR "ctest printed no match for '${pattern}':\n${out}")
  endif()
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}/tests/outside_programs" -B "${WORK}"
                        "-DFORMULALEX_SOURCE_DIR=${SOURCE_DIR}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring the fixture failed:\n${out}${err}")
endif()

set(skipped "needs_absent [.]+[*]+Skipped")
set(passed "needs_present [.]+ +Passed")
set(first "SKIPPED: needs the Debian package absent-package \\(deps/first\\.txt\\)")
set(second "SKIPPED: needs the Debian package other-absent-package \\(deps/second\\.txt\\)")

unset(ENV{FORMULALEX_REQUIRE_ALL})
run_ctest()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "a skip failed the suite (${status}):\n${out}")
endif()
foreach(pattern skipped passed first second)
  expect("${${pattern}}")
endforeach()
if(EXISTS "${WORK}/needs_absent.ran" OR NOT EXISTS "${WORK}/needs_present.ran")
  message(FATAL_ERROR "the test that lacks a package ran, or the one with all it needs did not")
endif()
if(out MATCHES "package dash")
  message(FATAL_ERROR "a package that is there was named:\n${out}")
endif()

set(ENV{FORMULALEX_REQUIRE_ALL} 1)
run_ctest()
if(status EQUAL 0)
  message(FATAL_ERROR "under FORMULALEX_REQUIRE_ALL=1 a missing package passed:\n${out}")
endif()
foreach(pattern "needs_absent [.]+[*]+Failed" "${passed}" "${first}" "FORMULALEX_REQUIRE_ALL=1")
  expect("${pattern}")
endforeach()
