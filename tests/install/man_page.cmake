# SPDX-License-Identifier: MIT
# The manual page renders without a warning from groff, names every
# option that the program's --help lists, and describes in its ENVIRONMENT
# section every variable of the help's "Environment:" paragraph.
#   -DPAGE=docs/formulalex.1 and -DHELP=tests/cli/help.txt (the golden of
#   the help) or -DPROGRAM=formulalex-lsp (asked for its --help)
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
if(DEFINED PROGRAM)
  execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help: status ${status}")
  endif()
  set(HELP "${PROGRAM} --help")
else()
  file(READ "${HELP}" help)
endif()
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

# The variables of the environment: after "Environment:" in the help, each
# described in the page's ENVIRONMENT section.
if(help MATCHES "\nEnvironment:(.*)")
  string(REGEX REPLACE "\n\n.*" "" environment "${CMAKE_MATCH_1}")
  string(REGEX MATCHALL "[A-Z][A-Z0-9_]+[A-Z0-9]" variables "${environment}")
  if(NOT variables)
    message(FATAL_ERROR "no variables in the Environment paragraph of ${HELP}")
  endif()
  if(NOT page MATCHES "\n\\.SH ENVIRONMENT\n(.*)")
    message(FATAL_ERROR "${PAGE} has no ENVIRONMENT section, though ${HELP} names ${variables}")
  endif()
  string(REGEX REPLACE "\n\\.SH .*" "" section "${CMAKE_MATCH_1}")
  foreach(variable IN LISTS variables)
    if(NOT section MATCHES "\n\\.B ${variable}\n")
      message(FATAL_ERROR "the ENVIRONMENT section of ${PAGE} does not describe ${variable} (of ${HELP})")
    endif()
  endforeach()
  message(STATUS "its ENVIRONMENT section describes ${variables}")
endif()
