# SPDX-License-Identifier: MIT
# An installation owes nothing to the machine it was built on: installed
# into a prefix, no file names the source or the build tree; moved to
# another directory, the tool reads the default keyword lists installed
# beside it, and only them: with them removed it reads none (and says so),
# rather than the source tree's or the build tree's.
#   -DBUILD_DIR -DSOURCE_DIR -DWORK
cmake_minimum_required(VERSION 3.16)
include(${CMAKE_CURRENT_LIST_DIR}/checks.cmake)
file(REMOVE_RECURSE "${WORK}")
run("cmake --install" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${WORK}/prefix")
check_no_build_paths("${WORK}/prefix")

# The installation moved elsewhere, its lists other words than the source
# tree's (where CLOSE is a common function), so that the tokens tell which
# lists were read.
file(MAKE_DIRECTORY "${WORK}/elsewhere")
file(RENAME "${WORK}/prefix" "${WORK}/elsewhere/moved")
set(moved "${WORK}/elsewhere/moved")
set(data "${moved}/share/formulalex")
file(WRITE "${data}/keywords1.txt" "dif\n")
file(WRITE "${data}/keywords2.txt" "Ma\n")
file(WRITE "${WORK}/in.fml" "DIF:MA(CLOSE,5);")

# Runs the moved tool on in.fml with an empty environment: its tokens
# (offset, length, name, text) must be EXPECTED and its standard error
# match STDERR.
function(expect_tokens expected stderr)
  execute_process(COMMAND env -i "${moved}/bin/formulalex" in.fml WORKING_DIRECTORY "${WORK}"
                  OUTPUT_VARIABLE tokens ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT tokens STREQUAL expected OR NOT err MATCHES "${stderr}")
    message(FATAL_ERROR "the moved tool: status ${status}, standard error '${err}', tokens:\n"
                        "${tokens}\nexpected:\n${expected}")
  endif()
endfunction()

string(CONCAT installed_lists
  "0\t3\tTOKEN_KEYWORD1\tDIF\n3\t1\tTOKEN_OPERATOR\t:\n4\t2\tTOKEN_KEYWORD2\tMA\n"
  "6\t1\tTOKEN_OPERATOR\t(\n7\t5\tTOKEN_NAME\tCLOSE\n12\t1\tTOKEN_OPERATOR\t,\n"
  "13\t1\tTOKEN_NUMBER\t5\n14\t1\tTOKEN_OPERATOR\t)\n15\t1\tTOKEN_OPERATOR\t;\n")
expect_tokens("${installed_lists}" "^$")

file(REMOVE "${data}/keywords1.txt" "${data}/keywords2.txt")
string(REPLACE "TOKEN_KEYWORD1" "TOKEN_NAME" no_lists "${installed_lists}")
string(REPLACE "TOKEN_KEYWORD2" "TOKEN_NAME" no_lists "${no_lists}")
expect_tokens("${no_lists}"
  "keywords1\\.txt is not installed; no names are keywords 1\n.*keywords2\\.txt is not installed")
