# SPDX-License-Identifier: MIT
# The manual page renders without a warning from groff, and names every
# option that the tool's --help (the golden tests/tool/help.txt) lists.
#   -DPAGE=docs/formulalex.1 -DHELP=tests/tool/help.txt
cmake_minimum_required(VERSION 3.16)
find_program(GROFF groff)
if(NOT GROFF)
  message(FATAL_ERROR "groff not found (setup.sh installs deps/package.txt)")
endif()
execute_process(COMMAND ${GROFF} -man -ww -z "${PAGE}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out STREQUAL "" OR NOT err STREQUAL "")
  message(FATAL_ERROR "groff -man -ww on ${PAGE} (status ${status}):\n${out}${err}")
endif()

# Each option of the help, as the page spells it in roff (\- for each -).
file(READ "${HELP}" help)
string(REGEX MATCHALL "(^|[ ,])--?[a-zA-Z][a-zA-Z0-9-]*" options "${help}")
list(TRANSFORM options REPLACE "^[ ,]" "")
list(REMOVE_DUPLICATES options)
if(NOT options)
  message(FATAL_ERROR "no options found in ${HELP}")
endif()
file(READ "${PAGE}" page)
foreach(option IN LISTS options)
  # In a regular expression: \\- for each -, not inside a longer option.
  string(REPLACE "-" "\\\\-" pattern "${option}")
  if(NOT page MATCHES "(^|[^-])${pattern}([^a-zA-Z0-9-]|$)")
    message(FATAL_ERROR "${PAGE} does not describe ${option} (of ${HELP})")
  endif()
endforeach()
list(LENGTH options count)
message(STATUS "the page names the ${count} options of the help: ${options}")
