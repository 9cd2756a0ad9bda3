# SPDX-License-Identifier: MIT
# Checks that each file of the library and of the programs includes only
# what its layer may reach, and only in the one form of the tree: relative
# to an include root, never with "../".
#   The library, src/: text/ < keywords/ < scanner/ < problems/, lexilla/
#   < exports/; a folder includes itself and the folders below it (problems/
#   and lexilla/ share a rung and include neither each other).  The public
#   header, include/,
#   sits below them all.  Nothing of src/ includes programs/.  src/rules/
#   holds the generator of the compiled form, a program of the build that
#   reads the scanner's tables: it includes scanner/ and what it reaches.
#   The programs, programs/: they reach the library through the public
#   header alone.  common/ includes include/ and itself; cli/ and lsp/
#   include include/, common/ and their own folder.
#   The language bindings, bindings/: above the programs' common folder,
#   each (bindings/web, the Python extension bindings/python/ext) includes
#   include/, programs/common/ and its own folder.
#   The editors' extensions, editors/: the VS Code extension's generator
#   includes include/ and its own folder.
# Run with -DSOURCE_DIR=<the checkout>.
cmake_minimum_required(VERSION 3.16)

# Each folder: its include roots, then the folders it may include, all
# relative to the checkout.
set(layers
  "src/text|src,include|include,src/text"
  "src/keywords|src,include|include,src/text,src/keywords"
  "src/scanner|src,include|include,src/text,src/keywords,src/scanner"
  "src/rules|src,include|include,src/text,src/keywords,src/scanner,src/rules"
  "src/problems|src,include|include,src/text,src/keywords,src/scanner,src/problems"
  "src/lexilla|src,include|include,src/text,src/keywords,src/scanner,src/lexilla"
  "src/exports|src,include|include,src/text,src/keywords,src/scanner,src/problems,src/lexilla,src/exports"
  "programs/common|programs,include|include,programs/common"
  "programs/cli|programs,include|include,programs/common,programs/cli"
  "programs/lsp|programs,include|include,programs/common,programs/lsp"
  "bindings/web|bindings/web,programs,include|include,programs/common,bindings/web"
  "bindings/python/ext|bindings/python/ext,programs,include|include,programs/common,bindings/python/ext"
  "editors/vscode|editors/vscode,include|include,editors/vscode")

set(failures "")
set(checked 0)
set(folders "")
foreach(entry IN LISTS layers)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 folder)
  list(GET entry 1 roots)
  list(GET entry 2 allowed)
  string(REPLACE "," ";" roots "${roots}")
  string(REPLACE "," ";" allowed "${allowed}")
  list(APPEND folders "${folder}")
  file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp"
       "${SOURCE_DIR}/${folder}/*.c")
  foreach(file IN LISTS files)
    math(EXPR checked "${checked} + 1")
    file(RELATIVE_PATH from "${SOURCE_DIR}" "${file}")
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" included "${line}")
      if(included MATCHES "(^|/)\\.\\.?/")
        string(APPEND failures "  ${from} includes \"${included}\": write it from an include root\n")
        continue()
      endif()
      # Where the include leads: the first of the folder's roots that holds it.
      set(target "")
      foreach(root IN LISTS roots)
        if(EXISTS "${SOURCE_DIR}/${root}/${included}")
          set(target "${root}/${included}")
          break()
        endif()
      endforeach()
      if(target STREQUAL "")
        list(JOIN roots " nor " held)
        string(APPEND failures "  ${from} includes \"${included}\", which neither ${held}/ holds\n")
        continue()
      endif()
      set(reached FALSE)
      foreach(below IN LISTS allowed)
        string(FIND "${target}" "${below}/" at)
        if(at EQUAL 0)
          set(reached TRUE)
        endif()
      endforeach()
      if(NOT reached)
        string(APPEND failures "  ${from} includes ${target}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
# Every source file of src/, programs/ and bindings/ lies in one of the
# folders above.
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
     "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp"
     "${SOURCE_DIR}/programs/*.h" "${SOURCE_DIR}/programs/*.cpp"
     "${SOURCE_DIR}/bindings/*.h" "${SOURCE_DIR}/bindings/*.cpp" "${SOURCE_DIR}/bindings/*.c"
     "${SOURCE_DIR}/editors/*.h" "${SOURCE_DIR}/editors/*.cpp")
foreach(source IN LISTS sources)
  set(placed FALSE)
  foreach(folder IN LISTS folders)
    string(FIND "${source}" "${folder}/" at)
    if(at EQUAL 0)
      set(placed TRUE)
    endif()
  endforeach()
  if(NOT placed)
    string(APPEND failures "  ${source} lies in no layer of tests/check_layers.cmake\n")
  endif()
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "no source files under ${SOURCE_DIR}: run with -DSOURCE_DIR=<the checkout>")
endif()
if(failures)
  message(FATAL_ERROR "includes that break the layers:\n${failures}")
endif()
message(STATUS "${checked} files include only what their layer may reach")
