# SPDX-License-Identifier: MIT
# The output is refused when it is the very file of an input or of standard
# input, however it is named, and the file is left as it was.  Each run gets
# a fresh copy of a fixture, in.fml, and a hard link to it, link.fml.
#   -DTOOL=program -DFIXTURE=file -DWORK=dir -DARGS=a|b|c -DSTATUS=n
#   [-DSTDIN=file, relative to WORK] [-DSTDERR=regex; default: empty]
cmake_minimum_required(VERSION 3.16)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
configure_file("${FIXTURE}" "${WORK}/in.fml" COPYONLY)
file(CREATE_LINK "${WORK}/in.fml" "${WORK}/link.fml")
if(NOT DEFINED STDIN)
  set(STDIN /dev/null)
elseif(NOT IS_ABSOLUTE "${STDIN}")
  set(STDIN "${WORK}/${STDIN}")
endif()
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND "${TOOL}" ${args} WORKING_DIRECTORY "${WORK}" INPUT_FILE "${STDIN}"
                OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 60)
set(problems "")
if(NOT status STREQUAL "${STATUS}")
  string(APPEND problems "exit status ${status}, expected ${STATUS}\n")
endif()
if(DEFINED STDERR AND NOT err MATCHES "${STDERR}")
  string(APPEND problems "standard error does not match '${STDERR}'\n")
elseif(NOT DEFINED STDERR AND NOT err STREQUAL "")
  string(APPEND problems "unexpected standard error\n")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/in.fml" "${FIXTURE}" RESULT_VARIABLE differ)
if(differ)
  string(APPEND problems "in.fml was changed\n")
endif()
if(problems)
  message(FATAL_ERROR "formulalex ${ARGS}:\n${problems}standard error was:\n${err}")
endif()
