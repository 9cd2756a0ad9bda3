# SPDX-License-Identifier: MIT
# The documents' blocks marked `<!-- run: ctest -->`, run as written
# (tests/docs/run_blocks.sh) in a scratch folder of the build tree that
# looks like the checkout after README command 1: each entry of the source
# tree linked, and build/ this build tree.  What a block writes stays in
# the scratch folder.
#   -DSOURCE_DIR -DBUILD_DIR -DWORK -DDOCS=README.md;docs/cli.md;...
cmake_minimum_required(VERSION 3.16)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/checkout")
file(GLOB entries RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
foreach(entry IN LISTS entries)
  if(NOT entry MATCHES "^(build.*|\\.git)$")
    file(CREATE_LINK "${SOURCE_DIR}/${entry}" "${WORK}/checkout/${entry}" SYMBOLIC)
  endif()
endforeach()
file(CREATE_LINK "${BUILD_DIR}" "${WORK}/checkout/build" SYMBOLIC)
execute_process(COMMAND sh tests/docs/run_blocks.sh ctest "${WORK}/checkout" "${WORK}/blocks" ${DOCS}
                WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "a documented block did not work as written (status ${status})")
endif()
