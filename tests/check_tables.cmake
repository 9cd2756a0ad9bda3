# SPDX-License-Identifier: MIT
# Regenerates the DFA tables from the rule file and fails if they differ
# from the committed scanner/tables.inc.
include(${CMAKE_CURRENT_LIST_DIR}/../rules/generate_tables.cmake)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUTPUT}" "${EXPECTED}"
                RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "scanner/tables.inc is stale: run `cmake --build build --target regen_tables`")
endif()
message(STATUS "scanner/tables.inc matches rules/formula.l")
