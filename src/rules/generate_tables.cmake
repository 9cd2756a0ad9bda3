# SPDX-License-Identifier: MIT
# Generates the scanner's constant tables from the rule table.
#
#   cmake -DFLEX=flex -DRULES=src/rules/formula.l -DOUTPUT=src/scanner/tables.inc \
#         -DWORK_DIR=<scratch dir> -P src/rules/generate_tables.cmake
#
# flex compiles the rules into its default compressed form (-Cem: equivalence
# classes, meta classes, rows overlaid with default states and templates).
# The seven tables come from flex's serialized tables file (--tables-file,
# a documented binary form).  That file does not hold the numbers that tie
# the tables together (jam state, first template state, end-of-buffer
# action, start-condition numbers) nor what each rule's action does, so
# those are read from flex's C output, which names them in fixed forms.
# Nothing of flex's skeleton is used.

foreach(var FLEX RULES OUTPUT WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "generate_tables.cmake: ${var} is not set")
  endif()
endforeach()

file(MAKE_DIRECTORY "${WORK_DIR}")
set(c_file "${WORK_DIR}/formula.yy.c")
set(tables_file "${WORK_DIR}/formula.tables")
# -L: no #line directives, so the output does not depend on where the
# checkout lives.
execute_process(
  COMMAND "${FLEX}" -L "--tables-file=${tables_file}" -o "${c_file}" "${RULES}"
  RESULT_VARIABLE flex_status
  ERROR_VARIABLE flex_errors)
if(NOT flex_status EQUAL 0 OR NOT flex_errors STREQUAL "")
  message(FATAL_ERROR "flex failed on ${RULES}:\n${flex_errors}")
endif()
file(READ "${c_file}" src)

function(fail what)
  message(FATAL_ERROR "generate_tables.cmake: cannot find ${what} in flex output")
endfunction()

function(grab_number regex out)
  string(REGEX MATCH "${regex}" m "${src}")
  if(m STREQUAL "")
    fail("${regex}")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

grab_number("#define YY_NUM_RULES ([0-9]+)" num_rules)
grab_number("#define YY_END_OF_BUFFER ([0-9]+)" end_of_buffer)
grab_number("if \\( yy_current_state >= ([0-9]+) \\)" first_template)
grab_number("while \\( yy_current_state != ([0-9]+) \\);" jam_state)
grab_number("#define SC_STRING ([0-9]+)" sc_string)
grab_number("#define SC_COMMENT ([0-9]+)" sc_comment)

# The serialized tables: a header (magic number, header size, total size,
# ...), then one record per table: its id, its flags (element width 1, 2 or
# 4 bytes), two lengths and the elements, big-endian, each record padded to
# a multiple of 8 bytes.
file(READ "${tables_file}" hex HEX)
function(read_uint byte_offset width out)
  math(EXPR at "${byte_offset} * 2")
  math(EXPR digits "${width} * 2")
  string(SUBSTRING "${hex}" ${at} ${digits} h)
  math(EXPR v "0x${h}")
  set(${out} ${v} PARENT_SCOPE)
endfunction()
string(SUBSTRING "${hex}" 0 8 magic)
if(NOT magic STREQUAL "f13c57b1")
  fail("the magic number of the tables file")
endif()
read_uint(4 4 offset)
read_uint(8 4 total)
# Table ids of the file format, and the element types the engine reads.
set(id_1 accept)
set(id_2 base)
set(id_3 chk)
set(id_4 def)
set(id_5 ec)
set(id_6 meta)
set(id_8 nxt)
while(offset LESS total)
  read_uint(${offset} 2 id)
  math(EXPR at "${offset} + 2")
  read_uint(${at} 2 flags)
  math(EXPR at "${offset} + 4")
  read_uint(${at} 4 hilen)
  math(EXPR at "${offset} + 8")
  read_uint(${at} 4 lolen)
  math(EXPR width "${flags} & 7")
  if(NOT width MATCHES "^[124]$")
    fail("the element width of table ${id}")
  endif()
  set(count ${lolen})
  if(hilen GREATER 0)
    math(EXPR count "${hilen} * ${lolen}")
  endif()
  math(EXPR data "${offset} + 12")
  if(DEFINED id_${id})
    set(table ${id_${id}})
    set(values "")
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      math(EXPR at "${data} + ${i} * ${width}")
      read_uint(${at} ${width} v)
      if(width EQUAL 2 AND v GREATER 32767)
        math(EXPR v "${v} - 65536")
      elseif(width EQUAL 4 AND v GREATER 2147483647)
        math(EXPR v "${v} - 4294967296")
      endif()
      list(APPEND values ${v})
    endforeach()
    set(values_${table} "${values}")
    set(width_${table} ${width})
  endif()
  math(EXPR offset "(${data} + ${count} * ${width} + 7) / 8 * 8")
endwhile()

# Sixteen entries a line.
function(lines_of values out)
  set(lines "")
  set(line "")
  set(column 0)
  foreach(v IN LISTS values)
    string(APPEND line "${v}, ")
    math(EXPR column "${column} + 1")
    if(column EQUAL 16)
      string(STRIP "${line}" line)
      string(APPEND lines "    ${line}\n")
      set(line "")
      set(column 0)
    endif()
  endforeach()
  if(NOT line STREQUAL "")
    string(STRIP "${line}" line)
    string(APPEND lines "    ${line}\n")
  endif()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

set(body "")
foreach(table accept ec meta base def nxt chk)
  if(NOT DEFINED values_${table})
    fail("yy_${table} in the tables file")
  endif()
  # Classes are bytes; the others 16-bit unless flex needed 32 bits.
  if(table STREQUAL "ec" OR table STREQUAL "meta")
    set(ctype "std::uint8_t")
  elseif(width_${table} EQUAL 4)
    set(ctype "std::int32_t")
  else()
    set(ctype "std::int16_t")
  endif()
  list(LENGTH values_${table} count)
  lines_of("${values_${table}}" lines)
  set(body "${body}inline constexpr ${ctype} yy_${table}[${count}] = {\n${lines}};\n\n")
endforeach()

# Per-rule actions.  Every rule action of formula.l is one line of the form
# "{ [BEGIN(COND);] return CODE; }"; anything else is a mistake in the rule
# file and stops the build.
math(EXPR last_rule "${num_rules} - 1")  # flex counts its default rule too
set(actions "")
foreach(rule RANGE 1 ${last_rule})
  string(REGEX MATCH "\ncase ${rule}:\n(/\\* rule [0-9]+ can match eol \\*/\n)?YY_RULE_SETUP\n([^\n]*)\n" m "${src}")
  if(m STREQUAL "")
    fail("the action of rule ${rule}")
  endif()
  set(text "${CMAKE_MATCH_2}")
  if(text MATCHES "^{ *(BEGIN\\(([A-Z_]+)\\); *)?return ([A-Za-z_0-9]+)(\\(yytext\\))?; *}$")
    set(cond "${CMAKE_MATCH_2}")
    set(code "${CMAKE_MATCH_3}")
    set(call "${CMAKE_MATCH_4}")
    if(cond STREQUAL "")
      set(cond "kKeepCondition")
    endif()
    if(code STREQUAL "name_code")
      if(NOT call STREQUAL "(yytext)")
        message(FATAL_ERROR "rule ${rule}: name_code must be called on yytext")
      endif()
      set(code "kNameLookup")
    elseif(NOT call STREQUAL "" OR NOT code MATCHES "^TOKEN_[A-Z0-9_]+$")
      message(FATAL_ERROR "rule ${rule}: unsupported action '${text}'")
    endif()
  else()
    message(FATAL_ERROR "rule ${rule}: unsupported action '${text}'")
  endif()
  set(actions "${actions}    {${code}, ${cond}},  // rule ${rule}\n")
endforeach()

file(WRITE "${OUTPUT}.tmp"
"// SPDX-License-Identifier: MIT
// Generated by src/rules/generate_tables.cmake from src/rules/formula.l with flex.
// Do not edit: change the rule file and regenerate (target regen_tables).

// Rules 1..kLastRule are the rule table in order; then come the default
// action, the end-of-buffer action and one end-of-file action per start
// condition (kEndOfBuffer + 1 + condition).
inline constexpr int kLastRule = ${last_rule};
inline constexpr int kDefaultAction = ${last_rule} + 1;
inline constexpr int kEndOfBuffer = ${end_of_buffer};
inline constexpr int kJamState = ${jam_state};
inline constexpr int kFirstTemplate = ${first_template};
inline constexpr int kConditionString = ${sc_string};
inline constexpr int kConditionComment = ${sc_comment};

${body}// What each rule's action does: the token code it returns (or a keyword
// lookup of the name) and the start condition it enters.
inline constexpr RuleAction yy_rule_action[kLastRule + 1] = {
    {TOKEN_END, kKeepCondition},  // no rule 0
${actions}};
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
