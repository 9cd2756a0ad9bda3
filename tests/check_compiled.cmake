# SPDX-License-Identifier: MIT
# Writes the compiled form of the automaton from the committed tables and
# fails if it differs from the committed src/scanner/compiled.inc.
execute_process(COMMAND "${GENERATOR}" "${OUTPUT}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${GENERATOR} failed: ${failed}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUTPUT}" "${EXPECTED}"
                RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "src/scanner/compiled.inc is stale: run `cmake --build build --target regen_compiled`")
endif()
message(STATUS "src/scanner/compiled.inc matches src/scanner/tables.inc")
