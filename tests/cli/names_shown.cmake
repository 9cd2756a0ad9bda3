# SPDX-License-Identifier: MIT
# File names in every output that names a file: --check, the summary, the
# token list's "# NAME" lines, JSON's "file" member and GitHub's "file"
# property show a UTF-8 name as it is, and a backslash as one backslash (a
# Windows path), so that an editor can open the file named; GitHub's
# property escapes ':' only.
#   -DTOOL -DJQ -DFIXTURE (a formula with a problem on line 4) -DWORK
cmake_minimum_required(VERSION 3.16)
if(NOT JQ)
  message(FATAL_ERROR "jq not found; setup.sh installs it (deps/tool.txt)")
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
foreach(name "均线.fml" [=[Z:\tmp\x.fml]=])
  # cp, as CMake's own copies would take the backslashes for separators.
  execute_process(COMMAND cp "${FIXTURE}" "${name}" WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE copied)
  if(NOT copied EQUAL 0)
    message(FATAL_ERROR "cannot copy ${FIXTURE} to ${name}")
  endif()
  foreach(format check summary tokens json github)
    set(args --format ${format} "${name}")
    if(format STREQUAL "tokens")
      list(APPEND args "${name}")  # two files: a "# NAME" line each
    endif()
    execute_process(COMMAND "${TOOL}" ${args} WORKING_DIRECTORY "${WORK}" OUTPUT_VARIABLE out
                    ERROR_VARIABLE err)
    set(err_expected "")
    if(format STREQUAL "check")
      set(line_start "${name}:4:4: error: ")
      set(err_expected "3 problems in 1 file\n")
    elseif(format STREQUAL "github")
      string(REPLACE ":" "%3A" property "${name}")
      set(line_start "::error file=${property},line=4,col=4,")
      set(err_expected "3 problems in 1 file\n")
    elseif(format STREQUAL "summary")
      set(line_start "${name}:4:4: invalid token")
    elseif(format STREQUAL "tokens")
      set(line_start "# ${name}\n")
    endif()
    if(format STREQUAL "json")
      execute_process(COMMAND "${TOOL}" --format json "${name}" WORKING_DIRECTORY "${WORK}"
                      OUTPUT_FILE "${WORK}.json")
      execute_process(COMMAND "${JQ}" -j -s ".[0].file" INPUT_FILE "${WORK}.json" OUTPUT_VARIABLE out)
      set(line_start "${name}")
    endif()
    string(FIND "${out}" "${line_start}" at)
    if(NOT err STREQUAL err_expected OR at EQUAL -1)
      message(FATAL_ERROR "--format ${format} ${name}: no '${line_start}' in:\n${out}${err}")
    endif()
  endforeach()
  message(STATUS "${name}: shown as it is")
endforeach()
