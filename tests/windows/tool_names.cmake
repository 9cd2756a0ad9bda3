# SPDX-License-Identifier: MIT
# The tool under Windows with file names that the ANSI code page cannot
# hold (均线 交叉 v2.fml under a Western code page) and with wildcards left
# to the program, as cmd and PowerShell leave them.  Every file is made
# anew in a scratch directory of the build tree.
#
#   -DRUNNER=a|b     what runs a Windows program (wine and its environment)
#   -DTOOL=path      formulalex.exe, -DDLL=path its formulalex.dll
#   -DWORK=dir       the scratch directory
#   -DCASES=names    names: inputs, outputs, keyword files and the program's
#                    own directory with such names; wildcards: * and ?;
#                    console: such a name shown on a console (a terminal of
#                    script(1), Debian's bsdutils, given as -DSCRIPT=path)
cmake_minimum_required(VERSION 3.16)
string(REPLACE "|" ";" runner "${RUNNER}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/子目录")
set(chinese "均线 交叉 v2.fml")
file(WRITE "${WORK}/${chinese}" "X:=1@;\n")
file(WRITE "${WORK}/A.fml" "A@\n")
file(WRITE "${WORK}/b.fml" "b@\n")
file(WRITE "${WORK}/c.fmlx" "c@\n")
file(WRITE "${WORK}/d.txt" "d@\n")
file(WRITE "${WORK}/子目录/e.FML" "e@\n")
set(chinese_problem "${chinese}:1:5: error: invalid token \"@\"")
set(failures "")

# run(NAME [TOOL path] ARGS arg... [STATUS n] [PROBLEMS line...]
#     [STDOUT_HAS regex] [STDERR regex])
# Runs the tool in WORK.  PROBLEMS, for --check: the lines
# FILE:LINE:COLUMN: ... of standard output, exactly these in this order
# (default: none).
# STDERR: what standard error matches (default: it is empty, or for
# --check the tally of its problems alone).
function(run name)
  cmake_parse_arguments(PARSE_ARGV 1 R "" "TOOL;STATUS;STDOUT_HAS;STDERR" "ARGS;PROBLEMS")
  if(NOT DEFINED R_TOOL)
    set(R_TOOL "${TOOL}")
  endif()
  if(NOT DEFINED R_STATUS)
    set(R_STATUS 0)
  endif()
  execute_process(COMMAND ${runner} "${R_TOOL}" ${R_ARGS}
                  WORKING_DIRECTORY "${WORK}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status
                  TIMEOUT 120)
  string(REPLACE "\r" "" out "${out}")
  string(REPLACE "\r" "" err "${err}")
  string(REPLACE "\n" ";" lines "${out}")
  set(problems "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[^\n]*:[0-9]+:[0-9]+: ")
      list(APPEND problems "${line}")
    endif()
  endforeach()
  set(wrong "")
  if(NOT status STREQUAL "${R_STATUS}")
    string(APPEND wrong "  exit status ${status}, expected ${R_STATUS}\n")
  endif()
  if("--check" IN_LIST R_ARGS AND NOT problems STREQUAL "${R_PROBLEMS}")
    string(REPLACE ";" "\n    " expected "${R_PROBLEMS}")
    string(APPEND wrong "  expected the problems\n    ${expected}\n")
  endif()
  if(DEFINED R_STDOUT_HAS AND NOT out MATCHES "${R_STDOUT_HAS}")
    string(APPEND wrong "  standard output does not match '${R_STDOUT_HAS}'\n")
  endif()
  if(DEFINED R_STDERR)
    if(NOT err MATCHES "${R_STDERR}")
      string(APPEND wrong "  standard error does not match '${R_STDERR}'\n")
    endif()
  elseif(NOT err MATCHES "^([0-9]+ problems? in [0-9]+ files?\n)?$")
    string(APPEND wrong "  unexpected standard error\n")
  endif()
  if(wrong)
    set(failures "${failures}${name}: formulalex ${R_ARGS}\n${wrong}  standard output:\n${out}  standard error:\n${err}\n"
        PARENT_SCOPE)
  endif()
endfunction()

# expect_file(NAME path content): the file holds exactly `content`.
function(expect_file name path content)
  set(got "<no file>")
  if(EXISTS "${path}")
    file(READ "${path}" got)
  endif()
  if(NOT got STREQUAL "${content}")
    set(failures "${failures}${name}: ${path} holds\n${got}\nnot\n${content}\n" PARENT_SCOPE)
  endif()
endfunction()

if(CASES STREQUAL "names")
  # Read, scanned and named in UTF-8, in every output that names a file.
  run(check ARGS --check "${chinese}" STATUS 1 PROBLEMS "${chinese_problem}")
  run(summary ARGS --format summary "${chinese}"
      STDOUT_HAS "^均线 交叉 v2\\.fml: 7 bytes, 6 tokens\n")
  run(token_list ARGS "${chinese}" b.fml STDOUT_HAS "^# 均线 交叉 v2\\.fml\n.*\n# b\\.fml\n")
  run(check_json ARGS --check --format json "${chinese}" STATUS 1
      STDOUT_HAS "^{\"file\":\"均线 交叉 v2\\.fml\",\"offset\":4,")

  # -o with such a name replaces the file only once the output is whole,
  # and leaves nothing of its own beside it.
  file(WRITE "${WORK}/输出 结果.txt" "old\n")
  run(output ARGS -o "输出 结果.txt" --check "${chinese}" STATUS 1)
  expect_file(output "${WORK}/输出 结果.txt" "${chinese_problem}\n")
  file(GLOB left "${WORK}/输出 结果.txt?*")
  if(left)
    string(APPEND failures "output: left beside the output: ${left}\n")
  endif()
  # The output is known for the input it is, in another letter case too.
  run(output_is_input ARGS -o "均线 交叉 V2.fml" "${chinese}" STATUS 2
      STDERR "^formulalex: 均线 交叉 V2\\.fml: the output is also an input")
  expect_file(output_is_input "${WORK}/${chinese}" "X:=1@;\n")

  # A keyword file, and the default lists of a program installed under
  # such a directory (<prefix>/bin, <prefix>/share/formulalex); B is in
  # neither shipped list.
  file(WRITE "${WORK}/关键字.txt" "B\n")
  run(keyword_file ARGS --no-default-keywords --keywords1 @关键字.txt --format summary b.fml
      STDOUT_HAS "\n  TOKEN_KEYWORD1 +1\n")
  set(prefix "${WORK}/程序 目录")
  file(COPY "${TOOL}" "${DLL}" DESTINATION "${prefix}/bin")
  file(WRITE "${prefix}/share/formulalex/keywords1.txt" "B\n")
  file(WRITE "${prefix}/share/formulalex/keywords2.txt" "A\n")
  get_filename_component(tool_name "${TOOL}" NAME)
  run(installed TOOL "${prefix}/bin/${tool_name}" ARGS --format summary b.fml A.fml
      STDOUT_HAS "^b\\.fml: [^\n]*\n  TOKEN_KEYWORD1 +1\n.*\nA\\.fml: [^\n]*\n  TOKEN_KEYWORD2 +1\n")
elseif(CASES STREQUAL "wildcards")
  # Expanded in the last part of a path, in any letter case, sorted; the
  # system's pattern alone would take c.fmlx too (its short name C~1.FML).
  run(star ARGS --check "*.fml" STATUS 1 PROBLEMS
      "A.fml:1:2: error: invalid token \"@\"" "b.fml:1:2: error: invalid token \"@\""
      "${chinese_problem}")
  run(question_mark_and_directory ARGS --check "?.FML" "子目录\\*.fml" "子目录/e.*" STATUS 1
      PROBLEMS "A.fml:1:2: error: invalid token \"@\"" "b.fml:1:2: error: invalid token \"@\""
      "子目录\\e.FML:1:2: error: invalid token \"@\"" "子目录/e.FML:1:2: error: invalid token \"@\"")
  # A pattern that matches nothing stays as it is and cannot be read; the
  # other files are checked all the same.
  run(no_match ARGS --check "nomatch*.fml" A.fml STATUS 2
      PROBLEMS "A.fml:1:2: error: invalid token \"@\""
      STDERR "^formulalex: nomatch\\*\\.fml: cannot read: No such file or directory\n1 problem in 1 file; 1 file could not be read\n$")
  # Only file arguments: an option's value is taken as it is (here a name
  # that cannot be, not d.txt, which keeps its bytes).
  run(option_value ARGS -o "*.txt" A.fml STATUS 1 STDERR "^formulalex: \\*\\.txt: cannot write: ")
  expect_file(option_value "${WORK}/d.txt" "d@\n")
elseif(CASES STREQUAL "console")
  # The console's own code page (437 under wine) has no 均线: the name and
  # the message on standard error both reach it as characters, in the order
  # they were written.  wine draws the console on the terminal with escape
  # sequences, spaces among them, so these go before comparing.
  set(command "")
  foreach(word IN LISTS runner ITEMS "${TOOL}" --check "${chinese}" "nomatch*.fml" A.fml)
    string(APPEND command " '${word}'")
  endforeach()
  execute_process(COMMAND "${SCRIPT}" -qec "${command}" /dev/null
                  WORKING_DIRECTORY "${WORK}" OUTPUT_VARIABLE out RESULT_VARIABLE status
                  TIMEOUT 120)
  string(ASCII 27 esc)
  string(REGEX REPLACE "${esc}\\[[?0-9;]*[A-Za-z]" "" shown "${out}")
  string(REGEX REPLACE "[ \r]" "" shown "${shown}")
  set(expected "均线交叉v2.fml:1:5:error:invalidtoken\"@\"\n"
               "formulalex:nomatch*.fml:cannotread:Nosuchfileordirectory\n"
               "A.fml:1:2:error:invalidtoken\"@\"\n")
  string(CONCAT expected ${expected})
  # The tally after the problems (its ";" kept out of the list above).
  string(APPEND expected "2problemsin2files;1filecouldnotberead\n")
  if(NOT status EQUAL 2 OR NOT shown STREQUAL expected)
    string(APPEND failures "console: status ${status} (expected 2); shown, without blanks:\n"
                           "${shown}\nnot\n${expected}")
  endif()
else()
  message(FATAL_ERROR "CASES must be names, wildcards or console, not '${CASES}'")
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
