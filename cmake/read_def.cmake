# SPDX-License-Identifier: MIT
# Reads the export names of src/exports/formulalex.def, the first word of each
# line after EXPORTS, into the sorted list DEF_EXPORTS.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../src/exports/formulalex.def" def_lines)
set(DEF_EXPORTS "")
set(in_exports OFF)
foreach(line IN LISTS def_lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "EXPORTS")
    set(in_exports ON)
  elseif(in_exports AND line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)")
    list(APPEND DEF_EXPORTS "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(SORT DEF_EXPORTS)
