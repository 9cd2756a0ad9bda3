# SPDX-License-Identifier: MIT
# Regenerates the DFA tables from the rule file and fails if they differ
# from the committed src/scanner/tables.inc.
include(${CMAKE_CURRENT_LIST_DIR}/../src/rules/generate_tables.cmake)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUTPUT}" "${EXPECTED}"
                RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "src/scanner/tables.inc is stale: run `cmake --build build --target regen_tables`")
endif()
message(STATUS "src/scanner/tables.inc matches src/rules/formula.l")
