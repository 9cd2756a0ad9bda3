# SPDX-License-Identifier: MIT
# jq reads formulalex's JSON Lines: every line is one object, the records
# follow each other without gap or overlap and cover the scanned text,
# their lines count CR, LF and CR LF as line ends, their texts are those of
# the token list, and the texts joined give back the text, decoded: a
# token's bytes that decode to nothing are U+FFFD in its text, and exactly
# its bytes, in hexadecimal, in its "bytes" member.
#   -DTOOL -DJQ -DINPUTS (the copy of the inputs it runs in) -DWORK
cmake_minimum_required(VERSION 3.16)
if(NOT JQ)
  message(FATAL_ERROR "jq not found; setup.sh installs it (deps/tool.txt)")
endif()
find_program(ICONV iconv)
if(NOT ICONV)
  message(FATAL_ERROR "iconv not found (Debian's libc-bin)")
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# A file name with a quote and a control byte: its "file" member decodes
# to the name as messages show it (the control byte as \xNN).
string(ASCII 27 esc)
set(odd_name "${WORK}/q\"uo${esc}te.fml")
configure_file("${INPUTS}/tests/cli/all_kinds.fml" "${odd_name}" COPYONLY)

# The readable form of the token list from a JSON text, for texts without
# control characters or bytes that decode to nothing.
set(readable [=[gsub("\\\\"; "\\\\") | gsub("\n"; "\\n") | gsub("\r"; "\\r") | gsub("\t"; "\\t")]=])

# Each case: a name, the scanned size in bytes, how the joined texts
# compare with the scanned text (utf-8: the same bytes; gbk: the same once
# converted from GBK; bytes: a text that does not decode, checked by its
# tokens' bytes), then the arguments.
foreach(case "all_kinds|321|utf-8|tests/cli/all_kinds.fml"
             "odd_name|321|utf-8|${odd_name}"
             "hostile_gbk|190|bytes|tests/cli/hostile.fml"
             "hostile_utf8|190|bytes|--encoding|utf-8|tests/cli/hostile.fml"
             "names_gbk|191|gbk|examples/names_gbk.fml"
             "names_utf8|221|utf-8|examples/names_utf8.fml"
             "line_ends|37|utf-8|tests/cli/line_ends.fml"
             "bom|24|bytes|tests/cli/bom.fml"
             "two_files|512|none|examples/names_gbk.fml|tests/cli/all_kinds.fml")
  string(REPLACE "|" ";" fields "${case}")
  list(POP_FRONT fields name size joined)
  list(GET fields -1 input)
  if(NOT IS_ABSOLUTE "${input}")
    set(input "${INPUTS}/${input}")
  endif()
  execute_process(COMMAND "${TOOL}" --format json ${fields} WORKING_DIRECTORY "${INPUTS}"
                  OUTPUT_FILE "${WORK}/${name}.json" RESULT_VARIABLE status ERROR_QUIET)
  execute_process(COMMAND "${TOOL}" ${fields} WORKING_DIRECTORY "${INPUTS}"
                  OUTPUT_VARIABLE token_list RESULT_VARIABLE status2 ERROR_QUIET)
  if(NOT status EQUAL 0 OR NOT status2 EQUAL 0)
    message(FATAL_ERROR "${name}: formulalex failed")
  endif()

  # Per file: offsets start at 0 and each record starts where the last
  # ended; the lengths add up to the size.  A LF, a CR not followed by a LF
  # and a CR LF end a line (a CR that ends a text is pending until the next
  # text shows whether a LF follows it); byte columns count the bytes since
  # the line's start, where it is known (a byte-order mark at the start is
  # a TOKEN_SPACE token of three bytes, and no column: the first line starts
  # after it).  One object a line: as many records as lines.
  file(READ "${WORK}/${name}.json" json)
  string(REGEX MATCHALL "\n" feeds "${json}")
  list(LENGTH feeds line_count)
  execute_process(COMMAND "${JQ}" -s -r -e [=[
      . as $all | group_by(.file) | map(
        reduce .[] as $t ({next: 0, line: 1, start: 0, cr: false, ok: true};
          ($t.text) as $s
          | (if .cr and ($s | startswith("\n") | not) then {line: (.line + 1), start: $t.offset}
             else {line: .line, start: .start} end) as $at
          | ($s | if endswith("\r") then .[:-1] else . end) as $body
          | ([$body | scan("\r\n|\r|\n")] | length) as $ends
          | .ok = (.ok and $t.offset == .next and $t.line == $at.line
                   and ($at.start == null or $t.byte_column == $t.offset - $at.start + 1)
                   and $t.char_column >= 1 and $t.char_column <= $t.byte_column
                   and ($t.name | startswith("TOKEN_")) and ($t.code | type) == "number"
                   and (($t.bytes == null) or ($t.bytes | length) == 2 * $t.length))
          | .next = $t.offset + $t.length
          | .line = $at.line + $ends
          | .start = (if $t.offset == 0 and $t.name == "TOKEN_SPACE" and $t.length == 3 then 3
                      elif $ends == 0 then $at.start
                      elif ($body | test("[\r\n]$")) and ($s | endswith("\r") | not) then .next
                      else null end)
          | .cr = ($s | endswith("\r"))))
      | "\($all | length) \(all(.ok)) \(map(.next) | add)"]=]
      INPUT_FILE "${WORK}/${name}.json" OUTPUT_VARIABLE seen ERROR_VARIABLE jq_error RESULT_VARIABLE jq_status)
  string(STRIP "${seen}" seen)
  if(NOT jq_status EQUAL 0 OR NOT seen STREQUAL "${line_count} true ${size}")
    message(FATAL_ERROR "${name}: jq read '${seen}' (status ${jq_status}): expected ${line_count} records, "
                        "in order, covering ${size} bytes\n${jq_error}")
  endif()

  # The texts joined are the scanned text, decoded.
  execute_process(COMMAND "${JQ}" -j ".text" INPUT_FILE "${WORK}/${name}.json" OUTPUT_FILE "${WORK}/${name}.text")
  if(joined STREQUAL "gbk")
    execute_process(COMMAND "${ICONV}" -f GBK -t UTF-8 "${input}" OUTPUT_FILE "${WORK}/${name}.expected")
  elseif(joined STREQUAL "utf-8")
    configure_file("${input}" "${WORK}/${name}.expected" COPYONLY)
  endif()
  if(joined STREQUAL "gbk" OR joined STREQUAL "utf-8")
    file(READ "${WORK}/${name}.text" got HEX)
    file(READ "${WORK}/${name}.expected" want HEX)
    if(NOT got STREQUAL want)
      message(FATAL_ERROR "${name}: the joined texts are not the text:\n${got}\n${want}")
    endif()
  elseif(joined STREQUAL "bytes")
    # Each token that holds bytes that decode to nothing carries exactly
    # its bytes, and U+FFFD in its text; read as UTF-8, every other token's
    # text is exactly its bytes.
    execute_process(COMMAND "${JQ}" -r -s [=[
        (map(select(.bytes)) | map("\(.offset) \(.length) \(.bytes) \(.text | contains("\ufffd"))") | .[]),
        "utf8 \(map(select(.bytes | not) | (.text | utf8bytelength) == .length) | all)"]=]
        INPUT_FILE "${WORK}/${name}.json" OUTPUT_VARIABLE records RESULT_VARIABLE jq_status)
    string(REGEX REPLACE "\n$" "" records "${records}")
    string(REPLACE "\n" ";" records "${records}")
    set(with_bytes 0)
    foreach(record IN LISTS records)
      string(REPLACE " " ";" record "${record}")
      list(GET record 0 offset)
      if(offset STREQUAL "utf8")
        list(GET record 1 exact)
        if(fields MATCHES "utf-8" AND NOT exact STREQUAL "true")
          message(FATAL_ERROR "${name}: a text read as UTF-8 is not its bytes")
        endif()
        continue()
      endif()
      list(GET record 1 length)
      list(GET record 2 hex)
      list(GET record 3 replaced)
      if(name STREQUAL "bom")
        math(EXPR offset "${offset} + 3")  # offsets count from the byte after the mark
      endif()
      file(READ "${input}" want OFFSET ${offset} LIMIT ${length} HEX)
      if(NOT hex STREQUAL want OR NOT replaced STREQUAL "true")
        message(FATAL_ERROR "${name}: the token at ${offset} carries ${hex}, not ${want}")
      endif()
      math(EXPR with_bytes "${with_bytes} + 1")
    endforeach()
    if(NOT jq_status EQUAL 0 OR (name MATCHES "hostile" AND with_bytes EQUAL 0))
      message(FATAL_ERROR "${name}: no token carries its bytes (jq status ${jq_status})")
    endif()
  endif()

  # The texts and names, decoded from JSON, are the token list's, where the
  # texts hold no control characters.
  if(NOT name MATCHES "hostile|bom|line_ends")
    execute_process(COMMAND "${JQ}" -j "\"\\(.offset)\\t\\(.length)\\t\\(.name)\\t\\(.text | ${readable})\\n\""
                    INPUT_FILE "${WORK}/${name}.json" OUTPUT_VARIABLE from_json RESULT_VARIABLE jq_status)
    string(REGEX REPLACE "(^|\n)# [^\n]*\n" "\\1" token_list "${token_list}")  # the lists' file headers
    if(NOT jq_status EQUAL 0 OR NOT from_json STREQUAL token_list)
      message(FATAL_ERROR "${name}: the JSON texts are not the token list's:\n${from_json}")
    endif()
  endif()
  if(name STREQUAL "odd_name")
    execute_process(COMMAND "${JQ}" -r -s ".[0].file" INPUT_FILE "${WORK}/${name}.json" OUTPUT_VARIABLE file_member)
    if(NOT file_member STREQUAL "${WORK}/q\"uo\\x1Bte.fml\n")
      message(FATAL_ERROR "${name}: the file member reads '${file_member}'")
    endif()
  endif()
  message(STATUS "${name}: ${line_count} records")
endforeach()

# --check --format json: one object per problem, with every member, agreeing
# with the lines of --check (whose columns count bytes).
foreach(format "" json)
  set(args --check examples/mistakes.fml tests/cli/line_ends.fml tests/cli/gbk_brace.fml)
  if(format)
    list(APPEND args --format json)
  endif()
  execute_process(COMMAND "${TOOL}" ${args} WORKING_DIRECTORY "${INPUTS}" OUTPUT_VARIABLE check_${format}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 1)
    message(FATAL_ERROR "--check ${format}: status ${status}, expected 1")
  endif()
endforeach()
file(WRITE "${WORK}/check.json" "${check_json}")
execute_process(COMMAND "${JQ}" -j -e [=[
    if ([.file, .offset, .length, .line, .byte_column, .char_column, .kind, .severity, .message,
         .encoding] | map(type))
       == ["string", "number", "number", "number", "number", "number", "string", "string",
           "string", "string"]
       and (.severity == "error" or .severity == "note")
       and (.encoding == "UTF-8" or .encoding == "GBK")
    then "\(.file):\(.line):\(.byte_column): \(.severity): \(.message)\n" else error("bad record") end]=]
    INPUT_FILE "${WORK}/check.json" OUTPUT_VARIABLE from_json RESULT_VARIABLE jq_status)
if(NOT jq_status EQUAL 0 OR NOT from_json STREQUAL check_ OR NOT check_ MATCHES "line_ends.fml:6:5: error")
  message(FATAL_ERROR "--check --format json (jq status ${jq_status}) reads:\n${from_json}\nnot:\n${check_}")
endif()
