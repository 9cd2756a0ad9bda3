# SPDX-License-Identifier: MIT
# What `cmake --install` (and the Debian package) puts under the prefix:
#   bin/formulalex                    the tool, finding the library through
#                                     its RPATH ($ORIGIN/../LIBDIR)
#   bin/formulalex-lsp                the language server, the same way
#                                     (programs/lsp/CMakeLists.txt installs it)
#   LIBDIR/libformulalex.so.1.0.0     with the links .so.1 and .so (or
#                                     libformulalex.a, BUILD_SHARED_LIBS=OFF)
#   include/formulalex.h              the one public header
#   LIBDIR/cmake/formulalex/          the CMake package: find_package(formulalex)
#                                     gives formulalex::formulalex
#   LIBDIR/pkgconfig/formulalex.pc    the pkg-config file
#   share/man/man1/formulalex.1       the tool's manual page
#   share/man/man1/formulalex-lsp.1   the language server's
#   share/doc/formulalex/LICENSE      the licence
#   share/doc/formulalex/library.md   the library's C interface
#   share/formulalex/                 the SciTE properties, the keyword lists,
#                                     the example formulas and examples/c/
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

target_include_directories(formulalex INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
if(TARGET formulalex_tool AND NOT WIN32)
  set_target_properties(formulalex_tool PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
endif()
install(TARGETS formulalex EXPORT formulalexTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET formulalex_tool)
  install(TARGETS formulalex_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES include/formulalex.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The CMake package.
set(FORMULALEX_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/formulalex)
install(EXPORT formulalexTargets NAMESPACE formulalex:: DESTINATION ${FORMULALEX_CMAKE_DIR})
configure_package_config_file(cmake/formulalexConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/formulalexConfig.cmake INSTALL_DESTINATION ${FORMULALEX_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/formulalexConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/formulalexConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/formulalexConfigVersion.cmake
        DESTINATION ${FORMULALEX_CMAKE_DIR})

# A static library leaves the C++ runtime (and libdl) to the program that
# links it, which may be a C program: the CMake package and the pkg-config
# file name them.
set(FORMULALEX_STATIC_RUNTIME_LIBS "")
if(FORMULALEX_LIBRARY_TYPE STREQUAL "STATIC")
  set(FORMULALEX_STATIC_RUNTIME_LIBS stdc++ m ${CMAKE_DL_LIBS})
endif()
foreach(lib IN LISTS FORMULALEX_STATIC_RUNTIME_LIBS)
  target_link_libraries(formulalex INTERFACE $<INSTALL_INTERFACE:${lib}>)
endforeach()

# The pkg-config file, relocatable: its prefix is found from where it lies.
file(RELATIVE_PATH FORMULALEX_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" FORMULALEX_PC_TO_PREFIX "${FORMULALEX_PC_TO_PREFIX}")
set(FORMULALEX_PC_STATIC_LIBS "")
foreach(lib IN LISTS FORMULALEX_STATIC_RUNTIME_LIBS)
  string(APPEND FORMULALEX_PC_STATIC_LIBS " -l${lib}")
endforeach()
configure_file(cmake/formulalex.pc.in ${CMAKE_CURRENT_BINARY_DIR}/formulalex.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/formulalex.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The manual pages, the licence and the description of the C interface.
install(FILES docs/formulalex.1 docs/formulalex-lsp.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES LICENSE docs/library.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# share/formulalex/: the editor's settings, the keyword lists, the examples.
set(FORMULALEX_DATA_DIR ${CMAKE_INSTALL_DATADIR}/formulalex)
install(FILES share/scite/formula.properties DESTINATION ${FORMULALEX_DATA_DIR})
install(FILES share/keywords1.txt share/keywords2.txt DESTINATION ${FORMULALEX_DATA_DIR})
install(DIRECTORY examples/ DESTINATION ${FORMULALEX_DATA_DIR}/examples
  FILES_MATCHING PATTERN "*.fml" REGEX "/c/[^/]+$")
