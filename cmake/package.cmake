# SPDX-License-Identifier: MIT
# The Debian package: `cpack -G DEB` in the build tree packs what
# cmake/install.cmake installs, under /usr (formulalex_VERSION_ARCH.deb).
set(CPACK_PACKAGE_NAME formulalex)
set(CPACK_PACKAGE_VENDOR "the formulalex authors")
set(CPACK_PACKAGE_CONTACT "the formulalex authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tokenizer and editor lexer for indicator formulas")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "The formulalex library splits indicator formulas into tokens and colours\nthem in Scintilla-based editors; the formulalex program prints their\ntokens, an HTML page or a summary.")
# The library and the tool need the C and C++ runtimes.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
include(CPack)
