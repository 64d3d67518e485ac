# SPDX-License-Identifier: MIT
# `cmake --install` and `cpack -G DEB`: the program, its man page, the
# example scenes and the README, and LUMO16.COM with its DOS package
# (lumo16.zip) where they are built.
include(GNUInstallDirs)

install(TARGETS lumo16 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES docs/lumo16.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(DIRECTORY scenes/ DESTINATION ${CMAKE_INSTALL_DATADIR}/lumo16/scenes FILES_MATCHING PATTERN "*.scn")
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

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
set(CPACK_PACKAGE_CONTACT "lumo16 developers <lumo16@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # lumo16_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# SDL2 is loaded only when a window is wanted: without it the terminal
# front end is used.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, libpng16-16")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsdl2-2.0-0")
include(CPack)
