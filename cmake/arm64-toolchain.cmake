# SPDX-License-Identifier: MIT
# Linux on arm64 (aarch64), from Debian's cross compiler, with the arm64
# libraries of multiarch (dpkg --add-architecture arm64; libpng-dev:arm64).
# The programs run on an arm64 machine, or here under qemu-aarch64 -L /.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# The libraries libpng itself needs (zlib) are found where multiarch put them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-rpath-link,/usr/lib/aarch64-linux-gnu")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
