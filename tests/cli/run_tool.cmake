# SPDX-License-Identifier: MIT
# Runs formulalex once and checks what it did.
#
#   -DTOOL=a|b         the program, or a runner and the program
#   -DARGS=a|b|c       its arguments, separated by '|'
#   -DWORK_DIR=dir     where it runs (paths in ARGS are relative to it)
#   -DSTDIN=file       standard input (default: empty)
#   -DSTATUS=n         the exit status expected (default 0)
#   -DSTDOUT=file      the exact standard output expected (a golden file)
#   -DSTDERR=regex     a regular expression standard error must match
#                      (default: standard error must be empty)
#   -DOUTPUT=file -DOUTPUT_GOLDEN=file
#                      a file the program writes, and its expected content
#
# With the environment variable FORMULALEX_UPDATE_GOLDEN=1 the golden files
# are rewritten from what the program printed instead of compared.
cmake_minimum_required(VERSION 3.16)
if(NOT DEFINED STATUS)
  set(STATUS 0)
endif()
string(REPLACE "|" ";" args "${ARGS}")
string(REPLACE "|" ";" tool "${TOOL}")
if(NOT DEFINED STDIN)
  set(STDIN /dev/null)
endif()
if(DEFINED OUTPUT)
  file(REMOVE "${WORK_DIR}/${OUTPUT}")  # only what this run writes counts
endif()
string(RANDOM LENGTH 8 tag)
set(out_file "${CMAKE_CURRENT_BINARY_DIR}/run_tool_${tag}.out")
execute_process(COMMAND ${tool} ${args}
                WORKING_DIRECTORY "${WORK_DIR}"
                INPUT_FILE "${STDIN}"
                OUTPUT_FILE "${out_file}"
                ERROR_VARIABLE err
                RESULT_VARIABLE status
                TIMEOUT 60)

set(update OFF)
if("$ENV{FORMULALEX_UPDATE_GOLDEN}" STREQUAL "1")
  set(update ON)
endif()

function(compare actual golden what)
  if(update)
    configure_file("${actual}" "${golden}" COPYONLY)
    return()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${actual}" "${golden}"
                  RESULT_VARIABLE differ)
  if(differ)
    file(READ "${actual}" got)
    message(FATAL_ERROR "${what} differs from ${golden}; got:\n${got}")
  endif()
endfunction()

set(problems "")
if(NOT status STREQUAL "${STATUS}")
  string(APPEND problems "exit status ${status}, expected ${STATUS}\n")
endif()
if(DEFINED STDERR)
  if(NOT err MATCHES "${STDERR}")
    string(APPEND problems "standard error does not match '${STDERR}'\n")
  endif()
elseif(NOT err STREQUAL "")
  string(APPEND problems "unexpected standard error\n")
endif()
if(problems)
  message(FATAL_ERROR "formulalex ${ARGS}:\n${problems}standard error was:\n${err}")
endif()
if(DEFINED STDOUT)
  compare("${out_file}" "${STDOUT}" "standard output")
endif()
if(DEFINED OUTPUT)
  if(NOT EXISTS "${WORK_DIR}/${OUTPUT}")
    message(FATAL_ERROR "formulalex ${ARGS}:\nformulalex wrote no ${OUTPUT}")
  endif()
  compare("${WORK_DIR}/${OUTPUT}" "${OUTPUT_GOLDEN}" "${OUTPUT}")
endif()
file(REMOVE "${out_file}")
