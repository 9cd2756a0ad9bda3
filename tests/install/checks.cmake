# SPDX-License-Identifier: MIT
# What the install test and the package test check of an installed tree
# (a prefix, or the /usr of an unpacked package), included by both.
#   SOURCE_DIR  the source tree     EXPECTED_DIR  tests/examples/ (golden outputs)
#   LIBDIR      lib, or lib/<multiarch>, under the prefix
#   SHARED      ON for a shared library, OFF for a static one

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

# Runs a program in DIR with an empty environment; its output must be GOLDEN.
function(expect_clean_run golden dir)
  run("${ARGN}" env -i ${ARGN} WORKING_DIRECTORY "${dir}")
  file(READ "${golden}" expected)
  if(NOT output STREQUAL expected)
    message(FATAL_ERROR "${ARGN} printed:\n${output}\nexpected:\n${expected}")
  endif()
endfunction()

# The library (with its version links), the header, the tool and the
# language server, the packages for CMake and pkg-config, the manual pages,
# the licence, the C interface's description (library.md) and
# share/formulalex/, which holds every example the tool's
# manual page names.
function(check_installed_files prefix)
  set(files include/formulalex.h bin/formulalex bin/formulalex-lsp share/man/man1/formulalex.1
            share/man/man1/formulalex-lsp.1
            share/doc/formulalex/LICENSE share/doc/formulalex/library.md
            ${LIBDIR}/pkgconfig/formulalex.pc
            ${LIBDIR}/cmake/formulalex/formulalexConfig.cmake
            ${LIBDIR}/cmake/formulalex/formulalexConfigVersion.cmake
            share/formulalex/formula.properties
            share/formulalex/keywords1.txt share/formulalex/keywords2.txt)
  file(GLOB examples RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/examples/*.fml" "${SOURCE_DIR}/examples/c/*")
  if(NOT examples)
    message(FATAL_ERROR "no examples found in ${SOURCE_DIR}/examples")
  endif()
  foreach(example IN LISTS examples)
    list(APPEND files share/formulalex/${example})
  endforeach()
  foreach(file IN LISTS files)
    if(NOT EXISTS "${prefix}/${file}")
      message(FATAL_ERROR "not installed: ${file}")
    endif()
  endforeach()
  # The installed copies are the sources' files.
  file(READ "${SOURCE_DIR}/docs/formulalex.1" page)
  string(REGEX MATCHALL "/usr/share/formulalex/examples/[a-z_]+\\.fml" named "${page}")
  if(NOT named)
    message(FATAL_ERROR "the manual page names no installed example")
  endif()
  foreach(example IN LISTS named)
    string(REPLACE "/usr/" "" example "${example}")
    list(APPEND files "${example}")
  endforeach()
  foreach(pair "docs/formulalex.1|share/man/man1/formulalex.1" "LICENSE|share/doc/formulalex/LICENSE"
               "docs/formulalex-lsp.1|share/man/man1/formulalex-lsp.1"
               "docs/library.md|share/doc/formulalex/library.md"
               "share/scite/formula.properties|share/formulalex/formula.properties"
               "share/keywords1.txt|share/formulalex/keywords1.txt"
               "share/keywords2.txt|share/formulalex/keywords2.txt"
               "examples/c/tokenize.c|share/formulalex/examples/c/tokenize.c")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 installed)
    file(SHA256 "${SOURCE_DIR}/${source}" want)
    file(SHA256 "${prefix}/${installed}" got)
    if(NOT want STREQUAL got)
      message(FATAL_ERROR "${installed} is not a copy of ${source}")
    endif()
  endforeach()

  set(lib "${prefix}/${LIBDIR}")
  if(NOT SHARED)
    if(NOT EXISTS "${lib}/libformulalex.a")
      message(FATAL_ERROR "not installed: ${LIBDIR}/libformulalex.a")
    endif()
    return()
  endif()
  # libformulalex.so -> libformulalex.so.MAJOR -> libformulalex.so.VERSION
  # (1 and 1.0.0 for the project version 1.0.0), whose SONAME is
  # libformulalex.so.MAJOR.
  string(REGEX MATCH "^[0-9]+" major "${VERSION}")
  set(soname "libformulalex.so.${major}")
  set(real "libformulalex.so.${VERSION}")
  foreach(link "libformulalex.so|${soname}" "${soname}|${real}")
    string(REPLACE "|" ";" link "${link}")
    list(GET link 0 name)
    list(GET link 1 target)
    if(NOT IS_SYMLINK "${lib}/${name}")
      message(FATAL_ERROR "${LIBDIR}/${name} is not a symbolic link")
    endif()
    file(READ_SYMLINK "${lib}/${name}" points_to)
    if(NOT points_to STREQUAL target)
      message(FATAL_ERROR "${LIBDIR}/${name} points to ${points_to}, not ${target}")
    endif()
  endforeach()
  if(IS_SYMLINK "${lib}/${real}" OR NOT EXISTS "${lib}/${real}")
    message(FATAL_ERROR "${LIBDIR}/${real} is not the library")
  endif()
  run("readelf" readelf -d "${lib}/${real}")
  string(REPLACE "." "\\." soname_pattern "${soname}")
  if(NOT output MATCHES "\\(SONAME\\)[^\n]*\\[${soname_pattern}\\]")
    message(FATAL_ERROR "the SONAME of ${real} is not ${soname}:\n${output}")
  endif()
endfunction()

# No installed file names the source tree or the build tree (SOURCE_DIR,
# BUILD_DIR): not the programs, whose default keyword lists are found from
# their own place, nor the debug information, nor a CMake or pkg-config
# file.  Every file is read for its printable strings, as strings(1) reads
# it.
function(check_no_build_paths prefix)
  set(alternatives "")
  foreach(dir IN ITEMS "${SOURCE_DIR}" "${BUILD_DIR}")
    get_filename_component(real "${dir}" REALPATH)
    foreach(form IN ITEMS "${dir}" "${real}")
      string(REGEX REPLACE "([][+.*()^$?|])" "\\\\\\1" form "${form}")
      list(APPEND alternatives "${form}")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES alternatives)
  list(JOIN alternatives "|" pattern)
  # A path, not a part of a longer name: /formulalex (a checkout at the
  # root) is no hit in share/formulalex/ or /formulalexTargets.cmake.
  set(pattern "(^|[^A-Za-z0-9._/-])(${pattern})(/|[^A-Za-z0-9._-]|$)")
  file(GLOB_RECURSE files LIST_DIRECTORIES false "${prefix}/*")
  if(NOT files)
    message(FATAL_ERROR "nothing installed in ${prefix}")
  endif()
  set(named "")
  foreach(file IN LISTS files)
    if(IS_SYMLINK "${file}")
      continue()
    endif()
    file(STRINGS "${file}" hits REGEX "${pattern}")
    if(hits)
      list(GET hits 0 first)
      string(APPEND named "\n  ${file}: ${first}")
    endif()
  endforeach()
  if(named)
    message(FATAL_ERROR "installed files name the source or the build tree:${named}")
  endif()
endfunction()

# The installed tool runs from the prefix with an empty environment (no
# LD_LIBRARY_PATH): the example of the README, in share/formulalex/; so
# does the language server.  A
# shared library is found through the tool's relative RPATH, and it is the
# installed one: hidden, the tool cannot start.
function(check_installed_tool prefix)
  set(tool "${prefix}/bin/formulalex")
  set(data "${prefix}/share/formulalex")
  expect_clean_run("${EXPECTED_DIR}/command_line.out" "${data}" "${tool}" --format summary examples/mistakes.fml)
  run("the installed language server" env -i "${prefix}/bin/formulalex-lsp" --version)
  if(NOT output MATCHES "^formulalex-lsp ")
    message(FATAL_ERROR "the installed language server's --version printed: ${output}")
  endif()
  if(NOT SHARED)
    return()
  endif()
  run("readelf" readelf -d "${tool}")
  if(NOT output MATCHES "\\((RUNPATH|RPATH)\\)[^\n]*\\[\\$ORIGIN/\\.\\./${LIBDIR}\\]")
    message(FATAL_ERROR "the installed tool's RPATH is not $ORIGIN/../${LIBDIR}:\n${output}")
  endif()
  set(soname "${prefix}/${LIBDIR}/libformulalex.so.1")
  file(RENAME "${soname}" "${soname}.hidden")
  execute_process(COMMAND env -i "${tool}" --version RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  file(RENAME "${soname}.hidden" "${soname}")
  if(status EQUAL 0)
    message(FATAL_ERROR "the installed tool ran without the installed library: it loads another")
  endif()
endfunction()

# A C program built with the flags pkg-config gives for the installed
# formulalex.pc (PKG_CONFIG_PATH alone: the file finds its prefix from
# where it lies) prints what the tokenizer example prints.
function(check_pkg_config_consumer prefix work)
  run("pkg-config" env "PKG_CONFIG_PATH=${prefix}/${LIBDIR}/pkgconfig"
      pkg-config --cflags --libs formulalex)
  if(NOT output MATCHES "-I${prefix}/[^ ]*include" OR NOT output MATCHES "-L${prefix}/[^ ]*lib"
     OR NOT output MATCHES "-lformulalex")
    message(FATAL_ERROR "pkg-config gave ${output}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${output}")
  run("compiling with pkg-config flags" "${CC}" "${SOURCE_DIR}/examples/c/tokenize.c" ${flags}
      "-Wl,-rpath,${prefix}/${LIBDIR}" -o "${work}")
  expect_clean_run("${EXPECTED_DIR}/tokenize.out" "${prefix}" "${work}")
endfunction()
