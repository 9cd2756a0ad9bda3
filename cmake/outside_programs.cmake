# SPDX-License-Identifier: MIT
# Tests that need something from outside the build: a program or a file of
# a Debian package from one of the deps/ lists.  Such a test is always
# registered.  When what it needs is missing, its command is replaced by
# cmake/skip_test.sh, which prints
#     SKIPPED: needs the Debian package NAME (deps/AREA.txt)
# and exits 77, the test's SKIP_RETURN_CODE: CTest reports it as skipped,
# and under FORMULALEX_REQUIRE_ALL=1 (tests/run_all.sh) as failed.
#
# formulalex_outside(VAR PACKAGE name LIST deps/AREA.txt [NAMES program...])
#   With NAMES, finds the program into VAR (find_program); without, VAR
#   already holds the path of a file.  Either way VAR is what a test needs,
#   and the package that brings it is NAME, listed in LIST.
# formulalex_add_test(NAME test NEEDS VAR... COMMAND command...)
#   add_test(NAME test COMMAND command...) when every VAR names an existing
#   file; otherwise the test skips, naming each missing package.  Each test
#   and the lists it needs are kept in the global property
#   FORMULALEX_TEST_NEEDS ("test|deps/AREA.txt" items), which the build
#   writes to tests/needs.txt for the check of the README's table.

set(FORMULALEX_SKIP_TEST ${CMAKE_CURRENT_LIST_DIR}/skip_test.sh)

function(formulalex_outside var)
  cmake_parse_arguments(O "" "PACKAGE;LIST" "NAMES" ${ARGN})
  if(NOT O_PACKAGE OR NOT O_LIST)
    message(FATAL_ERROR "formulalex_outside(${var}): PACKAGE and LIST are needed")
  endif()
  if(O_NAMES)
    find_program(${var} NAMES ${O_NAMES})
  endif()
  set_property(GLOBAL PROPERTY FORMULALEX_OUTSIDE_${var} "${O_PACKAGE}|${O_LIST}")
endfunction()

function(formulalex_add_test)
  cmake_parse_arguments(T "" "NAME" "NEEDS;COMMAND" ${ARGN})
  set(missing "")
  foreach(var IN LISTS T_NEEDS)
    get_property(package GLOBAL PROPERTY FORMULALEX_OUTSIDE_${var})
    if(NOT package)
      message(FATAL_ERROR "test ${T_NAME} needs ${var}, which formulalex_outside() has not named")
    endif()
    if(NOT ${var} OR NOT EXISTS "${${var}}")
      list(APPEND missing ${package})
    endif()
    string(REGEX REPLACE "^[^|]*\\|" "" list "${package}")
    set_property(GLOBAL APPEND PROPERTY FORMULALEX_TEST_NEEDS "${T_NAME}|${list}")
  endforeach()
  if(missing)
    list(REMOVE_DUPLICATES missing)
    string(REPLACE "|" ";" missing "${missing}")
    add_test(NAME ${T_NAME} COMMAND sh ${FORMULALEX_SKIP_TEST} ${missing})
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_COMMAND})
  endif()
  set_tests_properties(${T_NAME} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()
