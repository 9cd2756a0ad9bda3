# SPDX-License-Identifier: MIT
# jq reads formulalex's JSON Lines: every line is one object, the records
# follow each other without gap or overlap and cover the scanned text, and
# their line, columns and texts agree with the token list.
#   -DTOOL -DJQ -DINPUTS (the copy of the inputs it runs in) -DWORK
cmake_minimum_required(VERSION 3.16)
if(NOT JQ)
  message(FATAL_ERROR "jq not found; setup.sh installs it (deps/tool.txt)")
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# A file name with a quote and a control byte: its "file" member decodes
# to the name's readable form (the messages' escaping, with a backslash).
string(ASCII 27 esc)
set(odd_name "${WORK}/q\"uo${esc}te.fml")
configure_file("${INPUTS}/tests/tool/all_kinds.fml" "${odd_name}" COPYONLY)

# Each case: a name, the scanned size in bytes, then the arguments.
foreach(case "all_kinds|321|tests/tool/all_kinds.fml"
             "odd_name|321|${odd_name}"
             "hostile_gbk|168|tests/tool/hostile.fml"
             "hostile_utf8|168|--encoding|utf-8|tests/tool/hostile.fml"
             "names_gbk|191|examples/names_gbk.fml"
             "names_utf8|221|examples/names_utf8.fml"
             "bom|15|tests/tool/bom.fml"
             "two_files|512|examples/names_gbk.fml|tests/tool/all_kinds.fml")
  string(REPLACE "|" ";" fields "${case}")
  list(POP_FRONT fields name size)
  execute_process(COMMAND "${TOOL}" --format json ${fields} WORKING_DIRECTORY "${INPUTS}"
                  OUTPUT_FILE "${WORK}/${name}.json" RESULT_VARIABLE status ERROR_QUIET)
  execute_process(COMMAND "${TOOL}" ${fields} WORKING_DIRECTORY "${INPUTS}"
                  OUTPUT_VARIABLE token_list RESULT_VARIABLE status2 ERROR_QUIET)
  if(NOT status EQUAL 0 OR NOT status2 EQUAL 0)
    message(FATAL_ERROR "${name}: formulalex failed")
  endif()

  # Per file: offsets start at 0 and each record starts where the last
  # ended; the lengths add up to the size; lines count the line feeds of the
  # texts before, byte columns the bytes since the last.  One object a line:
  # as many records as lines.
  file(READ "${WORK}/${name}.json" json)
  string(REGEX MATCHALL "\n" feeds "${json}")
  list(LENGTH feeds line_count)
  execute_process(COMMAND "${JQ}" -s -r -e [=[
      . as $all | group_by(.file) | map(
        reduce .[] as $t ({next: 0, line: 1, start: 0, ok: true};
          ($t.text | gsub("\\\\\\\\"; "")) as $plain
          | ($plain | [scan("\\\\n")] | length) as $feeds
          | .ok = (.ok and $t.offset == .next and $t.line == .line
                   and (.start == null or $t.byte_column == $t.offset - .start + 1)
                   and $t.char_column >= 1 and $t.char_column <= $t.byte_column
                   and ($t.token | startswith("TOKEN_")) and ($t.code | type) == "number")
          | .next = $t.offset + $t.length
          | if $feeds > 0
            then .line += $feeds | .start = (if ($plain | endswith("\\n")) then .next else null end)
            else . end))
      | "\($all | length) \(all(.ok)) \(map(.next) | add)"]=]
      INPUT_FILE "${WORK}/${name}.json" OUTPUT_VARIABLE seen ERROR_VARIABLE jq_error RESULT_VARIABLE jq_status)
  string(STRIP "${seen}" seen)
  if(NOT jq_status EQUAL 0 OR NOT seen STREQUAL "${line_count} true ${size}")
    message(FATAL_ERROR "${name}: jq read '${seen}' (status ${jq_status}): expected ${line_count} records, "
                        "in order, covering ${size} bytes\n${jq_error}")
  endif()

  # The texts and names, decoded from JSON, are the token list's.
  execute_process(COMMAND "${JQ}" -j [=["\(.offset)\t\(.length)\t\(.token)\t\(.text)\n"]=]
                  INPUT_FILE "${WORK}/${name}.json" OUTPUT_VARIABLE from_json RESULT_VARIABLE jq_status)
  string(REGEX REPLACE "(^|\n)# [^\n]*\n" "\\1" token_list "${token_list}")  # the lists' file headers
  if(NOT jq_status EQUAL 0 OR NOT from_json STREQUAL token_list)
    message(FATAL_ERROR "${name}: the JSON texts are not the token list's:\n${from_json}")
  endif()
  if(name STREQUAL "odd_name")
    execute_process(COMMAND "${JQ}" -r -s ".[0].file" INPUT_FILE "${WORK}/${name}.json" OUTPUT_VARIABLE file_member)
    if(NOT file_member STREQUAL "${WORK}/q\"uo\\x1Bte.fml\n")
      message(FATAL_ERROR "${name}: the file member reads '${file_member}'")
    endif()
  endif()
  message(STATUS "${name}: ${line_count} records")
endforeach()
