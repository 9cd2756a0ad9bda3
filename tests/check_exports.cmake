# SPDX-License-Identifier: MIT
# The shared library exports exactly the entry points listed in
# src/exports/formulalex.def, and nothing else.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/read_def.cmake)
set(expected ${DEF_EXPORTS})

execute_process(COMMAND nm -D --defined-only "${LIBRARY}"
                OUTPUT_VARIABLE nm_out RESULT_VARIABLE nm_status)
if(NOT nm_status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" nm_lines "${nm_out}")
set(actual "")
foreach(line IN LISTS nm_lines)
  # Only code and data symbols; the linker's own absolute symbols are not ours.
  if(line MATCHES "^[0-9a-f]+ [TtDdBbRrWwVvi] ([^ ]+)$")
    list(APPEND actual "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(SORT actual)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "exported symbols differ\n  expected: ${expected}\n  actual:   ${actual}")
endif()
message(STATUS "exports: ${actual}")
