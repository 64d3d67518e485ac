# SPDX-License-Identifier: MIT
# Freestanding 16-bit x86 code for DOS from the host's g++ (-m16: 32-bit
# instructions with operand-size prefixes, run in real mode).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
# LUMO16_DOS_CXX: an x86 g++ (by default the one cmake/dos-compiler.cmake
# finds); a cross compiler's binutils come with its prefix
# (i686-linux-gnu-ld).
if(NOT LUMO16_DOS_CXX)
  include(${CMAKE_CURRENT_LIST_DIR}/dos-compiler.cmake)
  find_dos_compiler(LUMO16_DOS_CXX)
  if(NOT LUMO16_DOS_CXX)
    message(FATAL_ERROR "LUMO16.COM: no g++ for x86 here (Debian's g++-i686-linux-gnu would build it)")
  endif()
  set(LUMO16_DOS_CXX ${LUMO16_DOS_CXX} CACHE STRING "The x86 g++ that builds LUMO16.COM")
endif()
string(REGEX REPLACE "g\\+\\+(-[0-9]+)?$" "" LUMO16_DOS_TOOL_PREFIX "${LUMO16_DOS_CXX}")
set(LUMO16_DOS_TOOL_PREFIX "${LUMO16_DOS_TOOL_PREFIX}" CACHE STRING "Prefix of the DOS build's ld and objcopy")
set(CMAKE_CXX_COMPILER ${LUMO16_DOS_CXX})
set(CMAKE_ASM_COMPILER ${LUMO16_DOS_TOOL_PREFIX}gcc)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(LUMO16_TARGET_DOS ON CACHE BOOL "Build LUMO16.COM for DOS" FORCE)
