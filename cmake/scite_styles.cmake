# SPDX-License-Identifier: MIT
# The SciTE styles of share/scite/formula.properties, one per token code,
# written from the token table of include/formulalex.h (its colours on a
# light theme, backgrounds and fonts) between the file's two marker lines.
#   -DCC=<a C compiler> -DINCLUDE=<include/> -DPROPERTIES=<the file>
#   -DWORK=<a folder> -DMODE=write|check
# write rewrites the block; check fails when the file's block is not what
# the table gives (the test scite_styles_up_to_date).
cmake_minimum_required(VERSION 3.16)
set(begin_mark "# ---- One style per token code, from the token table of formulalex.h.")
set(end_mark "# ---- End of the styles.")

file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/styles.c" [=[
#include "formulalex.h"
#define SCITE_ROW(n, c, s, t, d, k, type, mods, py, light, light_back, dark, dark_back, font, \
                  ansi) @ROW c @ #n @ light @ light_back @ font @ d @END
FORMULALEX_SCITE_ROWS
FORMULALEX_TOKEN_STYLE_TABLE(SCITE_ROW)
]=])
execute_process(COMMAND ${CC} -E -P -x c -I${INCLUDE} "${WORK}/styles.c"
                OUTPUT_VARIABLE expanded RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the preprocessor failed on the token table")
endif()
string(FIND "${expanded}" "FORMULALEX_SCITE_ROWS" at)
string(SUBSTRING "${expanded}" ${at} -1 expanded)
if(expanded MATCHES ";")
  message(FATAL_ERROR "a row of the token table holds ';', which this script cannot keep")
endif()
string(REPLACE "@END" "\n" expanded "${expanded}")
string(REGEX MATCHALL "@ROW [^\n]*" rows "${expanded}")
if(NOT rows)
  message(FATAL_ERROR "no rows in the preprocessed token table")
endif()

set(block "${begin_mark}\n# Written by `cmake --build build --target regen_scite_styles`; do not edit.\n")
foreach(row IN LISTS rows)
  # @ROW code @ "name" @ "light" @ "back" @ "font" @ "description"
  string(REGEX REPLACE "^@ROW ([0-9]+) @ \"([^\"]*)\" @ \"([^\"]*)\" @ \"([^\"]*)\" @ \"([^\"]*)\" @ \"(.*)\" *$"
         "\\1;\\2;\\3;\\4;\\5;\\6" fields "${row}")
  list(GET fields 0 code)
  list(GET fields 1 name)
  list(GET fields 2 light)
  list(GET fields 3 back)
  list(GET fields 4 font)
  list(GET fields 5 description)
  set(style "fore:${light}")
  if(NOT back STREQUAL "")
    # A background fills the rest of the line when the style ends it.
    string(APPEND style ",back:${back},eolfilled")
  endif()
  if(font MATCHES "bold")
    string(APPEND style ",bold")
  endif()
  if(font MATCHES "italic")
    string(APPEND style ",italic")
  endif()
  string(APPEND block "# ${code} ${name}: ${description}\nstyle.formula.${code}=${style}\n")
endforeach()
string(APPEND block "${end_mark}")

file(READ "${PROPERTIES}" text)
string(FIND "${text}" "${begin_mark}" first)
string(FIND "${text}" "${end_mark}" last)
if(first LESS 0 OR last LESS first)
  message(FATAL_ERROR "${PROPERTIES} has no block between '${begin_mark}' and '${end_mark}'")
endif()
string(LENGTH "${end_mark}" end_length)
math(EXPR after "${last} + ${end_length}")
string(SUBSTRING "${text}" 0 ${first} head)
string(SUBSTRING "${text}" ${after} -1 tail)
set(wanted "${head}${block}${tail}")
if(MODE STREQUAL "write")
  if(NOT wanted STREQUAL text)
    file(WRITE "${PROPERTIES}" "${wanted}")
  endif()
elseif(NOT wanted STREQUAL text)
  file(WRITE "${WORK}/formula.properties" "${wanted}")
  message(FATAL_ERROR "${PROPERTIES}: its styles are not the token table's; "
                      "`cmake --build build --target regen_scite_styles` writes them "
                      "(what they should be: ${WORK}/formula.properties)")
endif()
