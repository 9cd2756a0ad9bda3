# Installs the build tree into a fresh prefix, then builds the tokenizer
# example against the installed files: through find_package, and through
# pkg-config as C and as C++.  These programs, and the installed formulalex
# program, must run; the examples print what they print in the build tree.
#   -DBUILD_DIR -DSOURCE_DIR -DWORK -DLIBDIR -DCC -DCXX -DEXPECTED
cmake_minimum_required(VERSION 3.16)
file(REMOVE_RECURSE "${WORK}")
set(prefix "${WORK}/prefix")

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

function(expect_example_output program)
  run("${program}" "${program}")
  file(READ "${EXPECTED}" expected)
  if(NOT output STREQUAL expected)
    message(FATAL_ERROR "${program} printed:\n${output}\nexpected:\n${expected}")
  endif()
endfunction()

run("cmake --install" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")
foreach(file include/formulalex.h ${LIBDIR}/cmake/formulalex/formulalexConfig.cmake
             ${LIBDIR}/cmake/formulalex/formulalexConfigVersion.cmake ${LIBDIR}/pkgconfig/formulalex.pc
             bin/formulalex)
  if(NOT EXISTS "${prefix}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# The CMake package.
run("configuring the consumer" ${CMAKE_COMMAND} -S "${SOURCE_DIR}/tests/install/consumer"
    -B "${WORK}/consumer" "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_C_COMPILER=${CC}"
    "-DEXAMPLE=${SOURCE_DIR}/examples/c/tokenize.c")
run("building the consumer" ${CMAKE_COMMAND} --build "${WORK}/consumer")
expect_example_output("${WORK}/consumer/tokenize")

# The pkg-config file.
run("pkg-config" ${CMAKE_COMMAND} -E env "PKG_CONFIG_PATH=${prefix}/${LIBDIR}/pkgconfig"
    pkg-config --cflags --libs formulalex)
separate_arguments(flags UNIX_COMMAND "${output}")
if(NOT output MATCHES "-I${prefix}/[^ ]*include" OR NOT output MATCHES "-lformulalex")
  message(FATAL_ERROR "pkg-config gave ${output}")
endif()
run("compiling with pkg-config flags" "${CC}" "${SOURCE_DIR}/examples/c/tokenize.c" ${flags}
    "-Wl,-rpath,${prefix}/${LIBDIR}" -o "${WORK}/tokenize_pc")
expect_example_output("${WORK}/tokenize_pc")
# The header serves C++ as well: the same program compiled as C++.
run("compiling as C++ with pkg-config flags" "${CXX}" -x c++ "${SOURCE_DIR}/examples/c/tokenize.c" -x none
    ${flags} "-Wl,-rpath,${prefix}/${LIBDIR}" -o "${WORK}/tokenize_cxx")
expect_example_output("${WORK}/tokenize_cxx")

# The installed program finds the installed library.
run("installed formulalex" "${prefix}/bin/formulalex" --version)
if(NOT output MATCHES "^formulalex [0-9]+\\.[0-9]+\\.[0-9]+\n$")
  message(FATAL_ERROR "installed formulalex --version printed ${output}")
endif()
