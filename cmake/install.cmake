# SPDX-License-Identifier: MIT
# `cmake --install` and `cpack -G DEB`: the program, its man page, the
# example scenes, the README, the changelog and the copyright, and
# LUMO16.COM with its DOS package (lumo16.zip) where they are built.
include(GNUInstallDirs)
# Folders made by the install are 755 whatever the umask (files are 644 or
# 755 already), so the .deb does not depend on who built it.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
find_package(Python3 COMPONENTS Interpreter REQUIRED)

# Who the .deb names as its maintainer: a packager gives their own.
set(LUMO16_MAINTAINER "lumo16 developers <team@lumo16.invalid>" CACHE STRING
    "The .deb's Maintainer (NAME <ADDRESS>)")

# The man page with the version and date, the changelog in Debian's form,
# each compressed as Debian does (gzip -9n: no name, no time); the
# copyright file in Debian's machine-readable form, from LICENSE.
set(docs_dir ${CMAKE_BINARY_DIR}/docs)
configure_file(docs/lumo16.1.in ${docs_dir}/lumo16.1 @ONLY)
file(READ LICENSE license)
string(REGEX REPLACE "^MIT License\n\n" "" license "${license}")
string(REGEX REPLACE "\n$" "" license "${license}")
string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " license "${license}")
set(LICENSE_TEXT " ${license}")
configure_file(docs/debian-copyright.in ${docs_dir}/copyright @ONLY)
add_custom_command(
  OUTPUT ${docs_dir}/lumo16.1.gz
  COMMAND gzip -9n -c ${docs_dir}/lumo16.1 > ${docs_dir}/lumo16.1.gz
  DEPENDS ${docs_dir}/lumo16.1)
add_custom_command(
  OUTPUT ${docs_dir}/changelog.gz
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/debian_changelog.py ${CMAKE_SOURCE_DIR}/CHANGELOG.md
          ${LUMO16_MAINTAINER} ${docs_dir}/changelog
  COMMAND gzip -9n -f ${docs_dir}/changelog
  DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_SOURCE_DIR}/tools/debian_changelog.py
  VERBATIM)
add_custom_target(docs ALL DEPENDS ${docs_dir}/lumo16.1.gz ${docs_dir}/changelog.gz)

install(TARGETS lumo16 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${docs_dir}/lumo16.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(DIRECTORY scenes/ DESTINATION ${CMAKE_INSTALL_DATADIR}/lumo16/scenes FILES_MATCHING PATTERN "*.scn")
install(FILES README.md ${docs_dir}/copyright ${docs_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# LUMO16.COM needs a g++ that makes x86 code (cmake/dos-compiler.cmake).
include(cmake/dos-compiler.cmake)

if(LUMO16_INSTALL_DOS)
  find_dos_compiler(dos_compiler)
  if(NOT dos_compiler)
    message(STATUS "LUMO16.COM: not built: no g++ for x86 here (Debian's g++-i686-linux-gnu would build it)")
  endif()
endif()

if(LUMO16_INSTALL_DOS AND dos_compiler)
  # The DOS build has a toolchain of its own, so it is a build of its own,
  # in a folder inside this one; its own rules decide what is out of date.
  set(dos_build ${CMAKE_BINARY_DIR}/dos)
  add_custom_target(lumo16_dos ALL
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${dos_build}
            -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/dos-toolchain.cmake -DCMAKE_BUILD_TYPE=MinSizeRel
            -DLUMO16_DOS_CXX=${dos_compiler}
            > ${dos_build}-configure.log
    COMMAND ${CMAKE_COMMAND} --build ${dos_build}
    BYPRODUCTS ${dos_build}/LUMO16.COM ${dos_build}/lumo16.zip
    COMMENT "Building LUMO16.COM"
    VERBATIM)
  install(FILES ${dos_build}/LUMO16.COM ${dos_build}/lumo16.zip DESTINATION ${CMAKE_INSTALL_DATADIR}/lumo16/dos)
endif()

set(CPACK_PACKAGE_NAME lumo16)
set(CPACK_PACKAGE_VENDOR "lumo16")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small ray tracer for a VGA screen, shown as it grows")
set(CPACK_PACKAGE_DESCRIPTION
  "lumo16 reads a text scene of spheres, planes, point lights and one camera,
traces it at 320x200 or 320x240 and shows the picture growing in eight
interlaced passes in 256 fixed colours, on an emulated VGA adapter shown
in a window or on the terminal. On a key press it redraws the picture
with Floyd-Steinberg dithering. The package also holds example scenes
and, where it was built, LUMO16.COM, the same program for DOS, with
lumo16.zip, its package for a DOS PC.")
set(CPACK_PACKAGE_CONTACT "${LUMO16_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # lumo16_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_STRIP_FILES ON)
# What the binary links to, with the versions its symbols need. libpng is
# loaded only when a screenshot is written, so dpkg-shlibdeps cannot see
# it: its line is what dpkg-shlibdeps writes for a program linked to it
# (libpng16-16's shlibs file). SDL2 is loaded only when a window is
# wanted: without it the terminal front end is used.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libpng16-16 (>= 1.6.2-1)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsdl2-2.0-0")
# cpack runs apart from this configure: it takes the build's date along.
set(CPACK_SOURCE_DATE_EPOCH ${LUMO16_SOURCE_DATE_EPOCH})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/cpack-date.cmake)
include(CPack)
