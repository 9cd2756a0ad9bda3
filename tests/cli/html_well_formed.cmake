# SPDX-License-Identifier: MIT
# The HTML page stays strictly well-formed (html_check) for hostile input, a
# hostile file name and every byte value, and loses nothing: it has one span
# per token, and the text of its spans is the input's text as decoded.
#   -DTOOL -DCHECK -DSOURCE_DIR -DINPUTS (the copy of the inputs it runs in) -DWORK
cmake_minimum_required(VERSION 3.16)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(here "${CMAKE_CURRENT_LIST_DIR}")

# page(NAME INPUT EXPECTED_TEXT|"" ARGS...): EXPECTED_TEXT is a file whose
# bytes the page's formula text must equal ("" to skip that comparison).
function(page name input expected)
  set(args ${ARGN})
  execute_process(COMMAND "${TOOL}" --format html ${args} "${input}" WORKING_DIRECTORY "${INPUTS}"
                  OUTPUT_FILE "${WORK}/${name}.html" ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${name}: formulalex failed (${status}): ${err}")
  endif()
  execute_process(COMMAND "${CHECK}" "${WORK}/${name}.html" "${WORK}/${name}.text"
                  OUTPUT_VARIABLE checked ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${name}: the page is not well-formed: ${err}")
  endif()
  execute_process(COMMAND "${TOOL}" ${args} "${input}" WORKING_DIRECTORY "${INPUTS}"
                  OUTPUT_VARIABLE tokens ERROR_QUIET RESULT_VARIABLE status)
  string(REGEX MATCHALL "\n" lines "${tokens}")
  list(LENGTH lines token_count)
  if(NOT checked STREQUAL "spans ${token_count}\n")
    message(FATAL_ERROR "${name}: ${checked} but ${token_count} tokens")
  endif()
  if(NOT expected STREQUAL "")
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/${name}.text" "${expected}"
                    RESULT_VARIABLE differ)
    if(differ)
      message(FATAL_ERROR "${name}: the page's text (${WORK}/${name}.text) differs from ${expected}")
    endif()
  endif()
  message(STATUS "${name}: well-formed, ${token_count} spans")
endfunction()

set(utf8 "${SOURCE_DIR}/examples/names_utf8.fml")
page(every_kind "${here}/all_kinds.fml" "${here}/all_kinds.fml"
     --keywords1 @share/keywords1.txt --keywords2 @share/keywords2.txt)
page(chinese_utf8 "${utf8}" "${utf8}")
page(chinese_gbk "${SOURCE_DIR}/examples/names_gbk.fml" "${utf8}")
page(chinese_gbk_read_as_utf8 "${SOURCE_DIR}/examples/names_gbk.fml" "${here}/names_gbk_as_utf8.text"
     --encoding utf-8)
page(chinese_utf8_read_as_gbk "${utf8}" "${here}/names_utf8_as_gbk.text" --encoding gbk)
page(hostile_forced_gbk "${here}/hostile.fml" "${here}/hostile_gbk.text" --encoding gbk)
page(hostile_gbk "${here}/hostile.fml" "${here}/hostile_gbk.text")
page(hostile_utf8 "${here}/hostile.fml" "${here}/hostile_utf8.text" --encoding utf-8)
page(hostile_start_string "${here}/hostile.fml" "" --start string)
page(hostile_start_comment "${here}/hostile.fml" "" --start comment)

# A file name full of markup characters.
set(name "${WORK}/<b>&amp;\"x'</title>.fml")
configure_file("${here}/hostile.fml" "${name}" COPYONLY)
page(hostile_name "${name}" "${here}/hostile_gbk.text")

# Every byte value but NUL, in order and then in reverse.
set(bytes "")
set(reversed "")
foreach(b RANGE 1 255)
  string(ASCII ${b} c)
  string(APPEND bytes "${c}")
  string(PREPEND reversed "${c}")
endforeach()
file(WRITE "${WORK}/all_bytes.fml" "${bytes}${reversed}")
page(all_bytes_gbk "${WORK}/all_bytes.fml" "" --encoding gbk)
page(all_bytes_utf8 "${WORK}/all_bytes.fml" "" --encoding utf-8)
