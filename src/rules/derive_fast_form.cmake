# SPDX-License-Identifier: MIT
# Derives the fast form of the automaton from the compressed tables: the
# same states and transitions, laid out for a one-load step.  Included by
# generate_tables.cmake after it has read the tables (values_<table>) and
# the jam and first template states; sets `fast_body`, the C++ text of the
# fast form.
#
#   - Full transitions over the byte classes: row r of yy_fast_next holds the
#     state's action (0 when it is not accepting), then the next state of
#     every class; states are numbered by row offset (r * kFastWidth), so
#     that a step is one load and one add, and the action is the row's first
#     entry.
#   - States renumbered: first the accelerated states, then the other
#     accepting states, then the rest, so that "accepting?" and
#     "accelerated?" are compares of the offset.
#   - Accelerated states: accepting states that stay where they are on every
#     byte but a few (at most 4 besides NUL, the end marker): a brace
#     comment's body, a string's text, a line comment.  yy_fast_exits holds
#     those bytes, so that a walk can skip to the first of them.

set(fast_max_exits 4)

list(LENGTH values_accept num_states)
list(LENGTH values_meta classes)
math(EXPR width "${classes} + 1")

# The tables as one variable per entry (t_<table>_<index>): a CMake list is
# re-read whole at every access, which over thousands of steps is too slow.
foreach(table accept ec meta base def nxt chk)
  set(i 0)
  foreach(v IN LISTS values_${table})
    set(t_${table}_${i} ${v})
    math(EXPR i "${i} + 1")
  endforeach()
endforeach()

# next(s, c) by the compressed step: default states until the row owns the
# entry, templates turning the class into its meta class.
macro(compressed_next s_in c_in out)
  set(cn_s ${s_in})
  set(cn_c ${c_in})
  math(EXPR cn_i "${t_base_${cn_s}} + ${cn_c}")
  set(cn_steps 0)
  while(NOT t_chk_${cn_i} EQUAL cn_s)
    math(EXPR cn_steps "${cn_steps} + 1")
    if(cn_steps GREATER 1000)
      message(FATAL_ERROR "derive_fast_form.cmake: no transition for state ${s_in}, class ${c_in}")
    endif()
    set(cn_s ${t_def_${cn_s}})
    if(cn_s GREATER_EQUAL first_template)
      set(cn_c ${t_meta_${cn_c}})
    endif()
    math(EXPR cn_i "${t_base_${cn_s}} + ${cn_c}")
  endwhile()
  set(${out} ${t_nxt_${cn_i}})
endmacro()

# The transitions of every state, and the bytes on which it leaves itself.
math(EXPR last_state "${num_states} - 1")
math(EXPR last_class "${classes} - 1")
set(accelerated "")
set(accepting "")
set(others "")
foreach(s RANGE ${last_state})
  set(row "")
  foreach(c RANGE ${last_class})
    # State 0 is no state, and the walk never steps from the jam state:
    # their rows lead to the jam state.
    if(s EQUAL 0 OR s EQUAL jam_state)
      set(n ${jam_state})
    else()
      compressed_next(${s} ${c} n)
    endif()
    set(next_${s}_${c} ${n})
    list(APPEND row ${n})
  endforeach()
  set(row_${s} "${row}")
  set(act ${t_accept_${s}})
  if(act EQUAL 0 OR s EQUAL jam_state)
    list(APPEND others ${s})
    continue()
  endif()
  # Exit bytes: every byte but NUL whose class leaves s.
  set(exits "")
  set(exit_count 0)
  foreach(byte RANGE 1 255)
    set(c ${t_ec_${byte}})
    if(NOT next_${s}_${c} EQUAL s)
      list(APPEND exits ${byte})
      math(EXPR exit_count "${exit_count} + 1")
      if(exit_count GREATER fast_max_exits)
        break()
      endif()
    endif()
  endforeach()
  set(nul_next ${next_${s}_${t_ec_0}})
  if(exit_count GREATER 0 AND exit_count LESS_EQUAL fast_max_exits AND NOT nul_next EQUAL s)
    list(APPEND accelerated ${s})
    set(exits_${s} "${exits}")
  else()
    list(APPEND accepting ${s})
  endif()
endforeach()

set(order ${accelerated} ${accepting} ${others})
list(LENGTH accelerated accelerated_count)
list(LENGTH accepting accepting_count)
math(EXPR accel_limit "${accelerated_count} * ${width}")
math(EXPR accept_limit "(${accelerated_count} + ${accepting_count}) * ${width}")
set(new_id 0)
foreach(s IN LISTS order)
  math(EXPR offset_${s} "${new_id} * ${width}")
  math(EXPR new_id "${new_id} + 1")
endforeach()
if(offset_${jam_state} GREATER 32767 OR num_states GREATER 400)
  message(FATAL_ERROR "derive_fast_form.cmake: too many states for 16-bit offsets")
endif()


set(next_values "")
set(exit_lines "")
foreach(s IN LISTS order)
  list(APPEND next_values ${t_accept_${s}})
  foreach(n IN LISTS row_${s})
    list(APPEND next_values ${offset_${n}})
  endforeach()
  if(DEFINED exits_${s})
    set(literal "")
    foreach(byte IN LISTS exits_${s})
      if(byte LESS 16)
        string(APPEND literal "\\x0")
      else()
        string(APPEND literal "\\x")
      endif()
      math(EXPR h "${byte}" OUTPUT_FORMAT HEXADECIMAL)
      string(SUBSTRING "${h}" 2 -1 h)
      string(APPEND literal "${h}")
    endforeach()
    string(APPEND exit_lines "    \"${literal}\",  // state ${s}\n")
  endif()
endforeach()
set(state_values "")
foreach(s RANGE ${last_state})
  list(APPEND state_values ${offset_${s}})
endforeach()
lines_of("${next_values}" next_lines)
lines_of("${state_values}" state_lines)
math(EXPR next_count "${num_states} * ${width}")

set(fast_body "// The fast form of the same automaton (src/rules/derive_fast_form.cmake): states
// are row offsets into yy_fast_next, whose rows hold the state's action and
// then its next state for each class; the accelerated states come first,
// then the other accepting states.
inline constexpr int kFastWidth = ${width};
inline constexpr int kFastAccelLimit = ${accel_limit};
inline constexpr int kFastAcceptLimit = ${accept_limit};
inline constexpr int kFastJam = ${offset_${jam_state}};

// The offset of each state of the compressed tables (by its number there).
inline constexpr std::int16_t yy_fast_state[${num_states}] = {
${state_lines}};

inline constexpr std::int16_t yy_fast_next[${next_count}] = {
${next_lines}};

// The bytes other than NUL on which each accelerated state leaves itself,
// by offset / kFastWidth.
inline constexpr const char *yy_fast_exits[${accelerated_count}] = {
${exit_lines}};

")
