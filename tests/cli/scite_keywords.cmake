# SPDX-License-Identifier: MIT
# The SciTE settings colour the same words as the program's default keyword
# lists: keywordclass.formula holds the words of share/keywords1.txt and
# keywordclass2.formula those of share/keywords2.txt, in the same order,
# whatever their case.
#   -DPROPERTIES=file -DDATA_DIR=dir
cmake_minimum_required(VERSION 3.16)
file(READ "${PROPERTIES}" properties)
string(REGEX REPLACE "\\\\\n" " " properties "${properties}")  # continued lines
string(REPLACE ";" "," properties "${properties}")             # no list separators of CMake's
string(REPLACE "\n" ";" lines "${properties}")

# The words of a blank-separated text, upper-cased, as a CMake list.
function(words_of text out)
  string(TOUPPER "${text}" text)
  string(REGEX REPLACE "[ \t\r\n]+" ";" text "${text}")
  list(REMOVE_ITEM text "")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(failures "")
foreach(pair "keywordclass.formula|keywords1.txt" "keywordclass2.formula|keywords2.txt")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 key)
  list(GET pair 1 file)
  set(value "")
  set(found 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^${key}=(.*)$")
      set(value "${CMAKE_MATCH_1}")
      math(EXPR found "${found} + 1")
    endif()
  endforeach()
  if(NOT found EQUAL 1)
    string(APPEND failures "${key} is set ${found} times, not once\n")
    continue()
  endif()
  words_of("${value}" in_properties)
  file(READ "${DATA_DIR}/${file}" shipped)
  words_of("${shipped}" in_file)
  if(in_file STREQUAL "")
    string(APPEND failures "${file} holds no words\n")
  elseif(NOT in_properties STREQUAL in_file)
    string(APPEND failures "${key}: ${in_properties}\n  differs from ${file}: ${in_file}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
