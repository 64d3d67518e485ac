# Freestanding 16-bit x86 code for DOS from the host's g++ (-m16: 32-bit
# instructions with operand-size prefixes, run in real mode).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(LUMO16_TARGET_DOS ON CACHE BOOL "Build LUMO16.COM for DOS" FORCE)
