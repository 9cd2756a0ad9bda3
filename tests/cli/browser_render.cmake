# SPDX-License-Identifier: MIT
# Headless Chromium renders a formulalex page.  The DOM it builds must give
# every token kind of the fixture its own colour, with one span per token;
# its screenshot must show each of those colours inside the formula block.
# Its Chinese characters render with glyphs of a CJK font.
# In the reader's dark mode (Chromium's --force-dark-mode, which sets
# prefers-color-scheme) the block turns dark and the kinds stay distinct.
#   -DTOOL -DCHROMIUM -DINPUTS (the copy of the inputs it runs in) -DWORK
cmake_minimum_required(VERSION 3.16)
if(NOT CHROMIUM)
  message(FATAL_ERROR "chromium not found; setup.sh installs it (deps/tool.txt)")
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(here "${CMAKE_CURRENT_LIST_DIR}")
set(width 1000)
set(height 700)
set(scale 2)  # twice the pixels, so that thin glyphs have a solid core

execute_process(COMMAND "${TOOL}" --keywords1 @share/keywords1.txt --keywords2 @share/keywords2.txt
                        tests/cli/all_kinds.fml
                WORKING_DIRECTORY "${INPUTS}" OUTPUT_VARIABLE tokens RESULT_VARIABLE status)
execute_process(COMMAND "${TOOL}" --format html --keywords1 @share/keywords1.txt
                        --keywords2 @share/keywords2.txt tests/cli/all_kinds.fml
                WORKING_DIRECTORY "${INPUTS}" OUTPUT_FILE "${WORK}/page.html" RESULT_VARIABLE status2)
if(NOT status EQUAL 0 OR NOT status2 EQUAL 0)
  message(FATAL_ERROR "formulalex failed")
endif()

# The tokens per class, from the token list.
string(REGEX MATCHALL "\tTOKEN_[A-Z0-9_]+\t" names "${tokens}")
set(classes "")
foreach(name IN LISTS names)
  string(STRIP "${name}" name)
  string(SUBSTRING "${name}" 6 -1 name)
  string(TOLOWER "${name}" name)
  string(REPLACE "_" "-" name "${name}")
  set(class "fl-${name}")
  if(NOT class IN_LIST classes)
    list(APPEND classes ${class})
    set(expected_${class} 0)
  endif()
  math(EXPR expected_${class} "${expected_${class}} + 1")
endforeach()
list(LENGTH classes kinds)
if(kinds LESS 17)
  message(FATAL_ERROR "the fixture shows ${kinds} token kinds, not all 17: ${classes}")
endif()

# Reads the probe's report in a rendered DOM: sets <prefix>_classes, the
# span classes in order, and for each class <prefix>_count_<class>,
# <prefix>_colour_<class> and <prefix>_background_<class>.  Fails when two
# classes share a colour, or a class has the colour `forbidden`.
function(read_probes dom prefix forbidden)
  string(REGEX MATCHALL "\nprobe [^\n]+" probes "${dom}")
  set(found "")
  set(colours "")
  foreach(line IN LISTS probes)
    string(STRIP "${line}" line)
    separate_arguments(fields UNIX_COMMAND "${line}")
    list(GET fields 1 class)
    list(GET fields 2 count)
    list(GET fields 3 colour)
    list(GET fields 4 background)
    if(colour IN_LIST colours)
      message(FATAL_ERROR "${prefix}: class ${class} has the colour ${colour} of another kind")
    endif()
    if(colour STREQUAL forbidden)
      message(FATAL_ERROR "${prefix}: class ${class} has the block's own colour ${colour}")
    endif()
    list(APPEND colours ${colour})
    list(APPEND found ${class})
    set(${prefix}_count_${class} ${count} PARENT_SCOPE)
    set(${prefix}_colour_${class} ${colour} PARENT_SCOPE)
    set(${prefix}_background_${class} ${background} PARENT_SCOPE)
    message(STATUS "${prefix}: ${class}: ${count} spans, ${colour} on ${background}")
  endforeach()
  set(${prefix}_classes "${found}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
set(browser "${CHROMIUM}" --headless --disable-gpu --no-first-run --disable-background-networking
            --disable-component-update --disable-sync --disable-dev-shm-usage
            --user-data-dir=${WORK}/profile --window-size=${width},${height} --hide-scrollbars)
if(uid STREQUAL "0")
  list(APPEND browser --no-sandbox)  # the sandbox refuses to run as root
endif()

# 1. The rendered DOM, read by a probe script added to a copy of the page.
file(READ "${WORK}/page.html" page)
string(REPLACE "</body>" "<script src=\"probe.js\"></script>\n</body>" probed "${page}")
file(WRITE "${WORK}/probe.html" "${probed}")
configure_file("${here}/probe.js" "${WORK}/probe.js" COPYONLY)
execute_process(COMMAND ${browser} --dump-dom "file://${WORK}/probe.html"
                OUTPUT_VARIABLE dom ERROR_VARIABLE browser_err RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0 OR NOT dom MATCHES "\nrect ([0-9]+) ([0-9]+) ([0-9]+) ([0-9]+)\n")
  message(FATAL_ERROR "chromium --dump-dom failed (${status}):\n${browser_err}")
endif()
set(box ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4})
set(rect "")
foreach(key x y w h)
  list(POP_FRONT box value)
  math(EXPR value "${value} * ${scale}")
  string(APPEND rect "&${key}=${value}")
  set(${key} ${value})
endforeach()
math(EXPR bottom "${y} + ${h}")
math(EXPR shot_width "${width} * ${scale}")
math(EXPR shot_height "${height} * ${scale}")
if(bottom GREATER shot_height)
  message(FATAL_ERROR "the formula block ends at ${bottom}, below the ${shot_height}-pixel screenshot")
endif()

# The fixture's Chinese name renders in a CJK font, not as missing glyphs.
if(NOT dom MATCHES "\ncjk [^ \n]+ distinct\n")
  string(REGEX MATCH "\ncjk [^\n]*" cjk "${dom}")
  message(FATAL_ERROR "Chinese characters render as missing glyphs (${cjk}): a CJK font is not "
                      "installed; setup.sh installs fonts-wqy-zenhei (deps/tool.txt)")
endif()
read_probes("${dom}" light "")
foreach(class IN LISTS light_classes)
  if(NOT class IN_LIST classes)
    message(FATAL_ERROR "the page has spans of class ${class}, which is no token of the input")
  endif()
  if(NOT light_count_${class} EQUAL expected_${class})
    message(FATAL_ERROR "${light_count_${class}} spans of class ${class}, ${expected_${class}} tokens")
  endif()
  # What shows on screen: the background when there is one, else the text.
  set(ink_${class} ${light_colour_${class}})
  if(NOT light_background_${class} STREQUAL "rgba(0,0,0,0)")
    set(ink_${class} ${light_background_${class}})
  endif()
endforeach()
set(rendered ${light_classes})
foreach(class IN LISTS classes)
  if(NOT class IN_LIST rendered)
    message(FATAL_ERROR "no span of class ${class} rendered")
  endif()
endforeach()

# 1b. The same page in dark mode: a dark block, every kind still in a colour
# of its own, none of them the block's own colour.
execute_process(COMMAND ${browser} --force-dark-mode --dump-dom "file://${WORK}/probe.html"
                OUTPUT_VARIABLE dark_dom ERROR_VARIABLE browser_err RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0 OR NOT dark_dom MATCHES "\nblock rgb\\(([0-9]+),([0-9]+),([0-9]+)\\)\n")
  message(FATAL_ERROR "chromium --force-dark-mode --dump-dom failed (${status}):\n${browser_err}")
endif()
math(EXPR luma "(${CMAKE_MATCH_1} * 299 + ${CMAKE_MATCH_2} * 587 + ${CMAKE_MATCH_3} * 114) / 1000")
set(dark_block "rgb(${CMAKE_MATCH_1},${CMAKE_MATCH_2},${CMAKE_MATCH_3})")
if(luma GREATER 64)
  message(FATAL_ERROR "in dark mode the formula block is ${dark_block}, not dark")
endif()
string(FIND "${dom}" "\nblock ${dark_block}\n" light_block)
if(NOT light_block EQUAL -1)
  message(FATAL_ERROR "the formula block is ${dark_block} in both modes")
endif()
read_probes("${dark_dom}" dark "${dark_block}")
list(LENGTH dark_classes dark_kinds)
if(NOT dark_kinds EQUAL kinds)
  message(FATAL_ERROR "dark mode shows ${dark_kinds} kinds, not ${kinds}")
endif()

# 2. The screenshot, and the colours of its pixels inside the formula block.
execute_process(COMMAND ${browser} --force-device-scale-factor=${scale} --screenshot=${WORK}/shot.png "file://${WORK}/page.html"
                OUTPUT_QUIET ERROR_VARIABLE browser_err RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0 OR NOT EXISTS "${WORK}/shot.png")
  message(FATAL_ERROR "chromium --screenshot failed (${status}):\n${browser_err}")
endif()
configure_file("${here}/pixels.html" "${WORK}/pixels.html" COPYONLY)
execute_process(COMMAND ${browser} --allow-file-access-from-files --dump-dom
                        "file://${WORK}/pixels.html?${rect}"
                OUTPUT_VARIABLE pixels ERROR_VARIABLE browser_err RESULT_VARIABLE status TIMEOUT 60)
if(NOT pixels MATCHES "\nsize ${shot_width} ${shot_height}\n")
  message(FATAL_ERROR "the screenshot could not be read back:\n${pixels}\n${browser_err}")
endif()
# Blanks and line feeds have no ink; every other kind must show.
foreach(class IN LISTS classes)
  if(class MATCHES "^fl-(space|newline|string-eol)$")
    continue()
  endif()
  string(REPLACE "(" "\\(" pattern "${ink_${class}}")
  string(REPLACE ")" "\\)" pattern "${pattern}")
  if(NOT pixels MATCHES "\npixels ${pattern} ([0-9]+)\n" OR CMAKE_MATCH_1 LESS 5)
    message(FATAL_ERROR "the screenshot shows no ${ink_${class}} for ${class}")
  endif()
  message(STATUS "${class}: ${CMAKE_MATCH_1} pixels of ${ink_${class}}")
endforeach()
