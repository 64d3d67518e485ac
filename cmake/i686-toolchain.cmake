# SPDX-License-Identifier: MIT
# Linux on 32-bit x86 as Debian's i386 builds for it: i686, x87 arithmetic,
# no SSE2. From Debian's cross compiler (which, unlike g++-multilib, can be
# installed beside the arm64 one), with the i386 libraries of multiarch
# (dpkg --add-architecture i386; libpng-dev:i386). The programs run
# natively on an x86-64 Linux.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_CXX_FLAGS_INIT "-march=i686")
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-rpath-link,/usr/lib/i386-linux-gnu")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
