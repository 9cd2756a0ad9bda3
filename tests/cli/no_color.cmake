# SPDX-License-Identifier: MIT
# --color auto on a terminal (a pseudo-terminal made by script(1)):
# colours unless NO_COLOR is set and not empty.  An empty NO_COLOR is as
# good as none.
#   -DTOOL -DSCRIPT (script, of Debian's bsdutils) -DFIXTURE
#   (a formula without problems)
cmake_minimum_required(VERSION 3.16)
if(NOT SCRIPT)
  message(FATAL_ERROR "script not found (Debian's bsdutils)")
endif()
string(ASCII 27 esc)
foreach(case "unset|yes" "empty|yes" "1|no" "0|no")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 value)
  list(GET case 1 coloured)
  set(env --unset=NO_COLOR)
  if(value STREQUAL "empty")
    set(env NO_COLOR=)
  elseif(NOT value STREQUAL "unset")
    set(env NO_COLOR=${value})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} TERM=xterm
                          "${SCRIPT}" -qec "'${TOOL}' --no-default-keywords '${FIXTURE}'" /dev/null
                  OUTPUT_VARIABLE out RESULT_VARIABLE status)
  string(FIND "${out}" "${esc}[" at)
  if(NOT status EQUAL 0 OR NOT out MATCHES "TOKEN_NAME" OR (coloured STREQUAL "yes" AND at EQUAL -1)
     OR (coloured STREQUAL "no" AND NOT at EQUAL -1))
    message(FATAL_ERROR "NO_COLOR ${value}: expected colours: ${coloured} (status ${status}):\n${out}")
  endif()
endforeach()
# --check on the terminal: each problem with its source line and a caret
# (--caret auto), whatever NO_COLOR says, and coloured unless NO_COLOR or
# --color=never; --caret=never leaves the lines alone.
#   -DPROBLEMS (a formula whose line 4 holds "5DAYS" at column 4)
foreach(case "unset||yes|yes" "1||no|yes" "unset|--color=never|no|yes" "unset|--caret=never|yes|no")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 value)
  list(GET case 1 option)
  list(GET case 2 coloured)
  list(GET case 3 caret)
  set(env --unset=NO_COLOR)
  if(NOT value STREQUAL "unset")
    set(env NO_COLOR=${value})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} TERM=xterm
                          "${SCRIPT}" -qec "'${TOOL}' --check ${option} '${PROBLEMS}'" /dev/null
                  OUTPUT_VARIABLE out RESULT_VARIABLE status)
  string(FIND "${out}" "${esc}[" at)
  string(FIND "${out}" "X:=5DAYS+LONGMA@2;" source_line)
  if(NOT status EQUAL 1 OR NOT out MATCHES "5DAYS"
     OR (coloured STREQUAL "yes" AND at EQUAL -1) OR (coloured STREQUAL "no" AND NOT at EQUAL -1)
     OR (caret STREQUAL "yes" AND (source_line EQUAL -1 OR NOT out MATCHES "\n(${esc}\\[32m)?   \\^~~~~"))
     OR (caret STREQUAL "no" AND NOT source_line EQUAL -1))
    message(FATAL_ERROR "--check ${option}, NO_COLOR ${value}: expected colours: ${coloured}, "
                        "caret: ${caret} (status ${status}):\n${out}")
  endif()
endforeach()
