# SPDX-License-Identifier: MIT
# Builds the Debian package of the build tree with CPack, unpacks it with
# dpkg-deb into a directory of the build tree (nothing is installed on the
# system), and checks the unpacked /usr as the install test checks a
# prefix: the files, the tool run from there with an empty environment, and
# a C program built against it through pkg-config; and no file of the
# package names the source or the build tree.
#   -DBUILD_DIR -DSOURCE_DIR -DWORK -DLIBDIR -DCC -DEXPECTED_DIR -DSHARED -DVERSION
cmake_minimum_required(VERSION 3.16)
include(${CMAKE_CURRENT_LIST_DIR}/checks.cmake)
file(REMOVE_RECURSE "${WORK}")
set(root "${WORK}/root")

find_program(DPKG_DEB dpkg-deb)
if(NOT DPKG_DEB)
  message(FATAL_ERROR "dpkg-deb not found (setup.sh installs deps/package.txt)")
endif()
run("cpack" ${CMAKE_COMMAND} -E chdir "${BUILD_DIR}"
    cpack -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK}/package")
file(GLOB packages "${WORK}/package/formulalex_*.deb")
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} packages named formulalex_*.deb: ${packages}")
endif()

run("dpkg-deb -f" ${DPKG_DEB} -f "${packages}" Package Version)
if(NOT output STREQUAL "Package: formulalex\nVersion: ${VERSION}\n")
  message(FATAL_ERROR "the package's control fields are:\n${output}")
endif()
run("dpkg-deb -x" ${DPKG_DEB} -x "${packages}" "${root}")

check_installed_files("${root}/usr")
check_no_build_paths("${root}")
check_installed_tool("${root}/usr")
check_pkg_config_consumer("${root}/usr" "${WORK}/tokenize_pc")
