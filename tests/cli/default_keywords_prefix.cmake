# SPDX-License-Identifier: MIT
# An installed program reads its default keyword lists from
# <prefix>/share/formulalex/, found from its own location <prefix>/bin/:
# here lists of other words than the source tree's, so that the tokens tell
# which lists were read.
#   -DTOOL=program -DWORK=dir
cmake_minimum_required(VERSION 3.16)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/bin" "${WORK}/share/formulalex")
get_filename_component(program "${TOOL}" NAME)
file(COPY "${TOOL}" DESTINATION "${WORK}/bin")
file(WRITE "${WORK}/share/formulalex/keywords1.txt" "dif\n")
file(WRITE "${WORK}/share/formulalex/keywords2.txt" "Ma\n")
file(WRITE "${WORK}/in.fml" "DIF:MA(CLOSE,5);")
execute_process(COMMAND "${WORK}/bin/${program}" in.fml WORKING_DIRECTORY "${WORK}"
                OUTPUT_VARIABLE tokens ERROR_VARIABLE err RESULT_VARIABLE status)
set(expected "0\t3\tTOKEN_KEYWORD1\tDIF\n3\t1\tTOKEN_OPERATOR\t:\n4\t2\tTOKEN_KEYWORD2\tMA\n"
             "6\t1\tTOKEN_OPERATOR\t(\n7\t5\tTOKEN_NAME\tCLOSE\n")
string(CONCAT expected ${expected})
string(FIND "${tokens}" "${expected}" at)
if(NOT status EQUAL 0 OR NOT err STREQUAL "" OR NOT at EQUAL 0)
  message(FATAL_ERROR "status ${status}, standard error '${err}', tokens:\n${tokens}")
endif()
# The program in its build tree reads the copies of share/'s lists that the
# build lays out beside it, in the same way (CLOSE is a common function
# there).
execute_process(COMMAND "${TOOL}" in.fml WORKING_DIRECTORY "${WORK}" OUTPUT_VARIABLE tokens RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT tokens MATCHES "7\t5\tTOKEN_KEYWORD1\tCLOSE\n")
  message(FATAL_ERROR "the build tree's program did not read the lists beside it:\n${tokens}")
endif()
