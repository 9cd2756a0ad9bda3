# SPDX-License-Identifier: MIT
# Copies the inputs that the tests of formulalex name by relative path (the
# fixtures of tests/cli/, the files of examples/ and the default keyword
# lists of share/) into a tree of the
# build directory, fresh for each run; the programs run there, so that
# whatever they write stays in the build directory.
#   -DSOURCE_DIR=dir -DWORK=dir
cmake_minimum_required(VERSION 3.16)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/tests")
file(COPY "${SOURCE_DIR}/tests/cli" DESTINATION "${WORK}/tests" FILES_MATCHING PATTERN "*.fml" PATTERN "*.words")
file(COPY "${SOURCE_DIR}/examples" DESTINATION "${WORK}" FILES_MATCHING PATTERN "*.fml")
file(COPY "${SOURCE_DIR}/share" DESTINATION "${WORK}" FILES_MATCHING PATTERN "*.txt")
# A tree of formula files and others, for directory arguments.
file(COPY "${SOURCE_DIR}/tests/cli/tree" DESTINATION "${WORK}/tests/cli")
