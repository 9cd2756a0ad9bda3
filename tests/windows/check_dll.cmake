# SPDX-License-Identifier: MIT
# Checks formulalex.dll with objdump -p.
#   -DCHECK=exports: the export table holds exactly the names listed in
#                    src/exports/formulalex.def, undecorated.
#   -DCHECK=imports: the DLL imports from system DLLs only (the compiler's
#                    runtime is linked in), and reaches the editor through
#                    USER32's SendMessageA.
# Also -DOBJDUMP=<the target's objdump> -DDLL=<path>.
execute_process(COMMAND "${OBJDUMP}" -p "${DLL}"
                OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p failed on ${DLL}")
endif()
string(REPLACE "\n" ";" lines "${dump}")

if(CHECK STREQUAL "exports")
  include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/read_def.cmake)
  # The name table follows the line "[Ordinal/Name Pointer] Table", one
  # "[   n] Name" line per export, up to a blank line.
  set(actual "")
  set(in_names OFF)
  foreach(line IN LISTS lines)
    if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
      set(in_names ON)
    elseif(in_names AND line MATCHES "^[ \t]*\\[ *[0-9]+\\] (.+)$")
      list(APPEND actual "${CMAKE_MATCH_1}")
    elseif(in_names)
      set(in_names OFF)
    endif()
  endforeach()
  list(SORT actual)
  if(NOT actual STREQUAL DEF_EXPORTS)
    message(FATAL_ERROR "export table differs from formulalex.def\n"
                        "  expected: ${DEF_EXPORTS}\n  actual:   ${actual}")
  endif()
  message(STATUS "exports: ${actual}")

elseif(CHECK STREQUAL "imports")
  set(dlls "")
  set(send_message OFF)
  set(current "")
  foreach(line IN LISTS lines)
    if(line MATCHES "DLL Name: (.+)$")
      set(current "${CMAKE_MATCH_1}")
      list(APPEND dlls "${current}")
    elseif(current MATCHES "^(USER32|user32)\\.dll$" AND line MATCHES "[ \t]SendMessageA$")
      set(send_message ON)
    endif()
  endforeach()
  if(NOT dlls)
    message(FATAL_ERROR "no import table found in ${DLL}")
  endif()
  foreach(dll IN LISTS dlls)
    string(TOLOWER "${dll}" lower)
    if(NOT lower MATCHES "^(kernel32|user32|msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+)\\.dll$")
      message(FATAL_ERROR "${DLL} depends on ${dll}, which is not a system DLL\n  imports: ${dlls}")
    endif()
  endforeach()
  if(NOT send_message)
    message(FATAL_ERROR "${DLL} does not import SendMessageA from USER32\n  imports: ${dlls}")
  endif()
  message(STATUS "imports: ${dlls}")

else()
  message(FATAL_ERROR "CHECK must be exports or imports")
endif()
