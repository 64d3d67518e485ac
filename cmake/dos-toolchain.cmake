# Freestanding 16-bit x86 code for DOS from the host's g++ (-m16: 32-bit
# instructions with operand-size prefixes, run in real mode).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
# LUMO16_DOS_CXX: an x86 g++ (default: the host's own, g++); a cross
# compiler's binutils come with its prefix (i686-linux-gnu-ld).
if(NOT LUMO16_DOS_CXX)
  set(LUMO16_DOS_CXX g++)
endif()
string(REGEX REPLACE "g\\+\\+(-[0-9]+)?$" "" LUMO16_DOS_TOOL_PREFIX "${LUMO16_DOS_CXX}")
set(LUMO16_DOS_TOOL_PREFIX "${LUMO16_DOS_TOOL_PREFIX}" CACHE STRING "Prefix of the DOS build's ld and objcopy")
set(CMAKE_CXX_COMPILER ${LUMO16_DOS_CXX})
set(CMAKE_ASM_COMPILER ${LUMO16_DOS_TOOL_PREFIX}gcc)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(LUMO16_TARGET_DOS ON CACHE BOOL "Build LUMO16.COM for DOS" FORCE)
