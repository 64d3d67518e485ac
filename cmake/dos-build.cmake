# SPDX-License-Identifier: MIT
# LUMO16.COM: the portable core, the DOS seam and a small C library of our
# own, linked into one 64 KiB segment.
enable_language(ASM)
# Its compile commands: a test reads the code the compiler makes of them.
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include
                OUTPUT_VARIABLE GCC_OWN_INCLUDE OUTPUT_STRIP_TRAILING_WHITESPACE)

set(DOS_FLAGS
  -m16 -march=i386 -mtune=i386 -mfpmath=387 -mno-sse -fno-pic -fno-pie -O2
  -ffreestanding -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-unwind-tables
  -fno-stack-protector -fno-threadsafe-statics -fno-math-errno -ffunction-sections -fdata-sections
  # The same numbers as the host: no fused operations. The x87 works at
  # double precision (crt0.S sets it), so doubles need no stores; a float is
  # rounded where it goes through memory, which every conversion to float
  # does, and an operation on two floats does through stored_float
  # (base/vector.h, held to it by tests/tools/x87_rounding_test.py).
  # Storing every variable (-ffloat-store) took a third of the render.
  -ffp-contract=off -fno-tree-slp-vectorize
  # The assembler's 16-bit mode puts no 32-bit address prefix on string
  # instructions, which would then use SI and DI alone and miss every block
  # above 64 KiB: block copies and fills are plain loops, and loops are
  # never turned back into calls of memcpy or memset.
  -mstringop-strategy=loop -fno-tree-loop-distribute-patterns
  # No padding before functions, loops or jump targets: room in the
  # segment, and no filler for DOSBox to step through.
  -falign-functions=1 -falign-jumps=1 -falign-loops=1 -falign-labels=1
  -nostdinc -Wall -Wextra -DLUMO16_TARGET_DOS=1
  # Vector types (the index's four-lane box test) pass by value only
  # between inline functions, so the note on their ABI without SSE says
  # nothing here.
  -Wno-psabi)

include(cmake/core-sources.cmake)
set(DOS_SOURCES
  ${LUMO16_CORE_SOURCES} app/main.cpp
  platform/dos/crt0.S platform/dos/real_mode.cpp platform/dos/real_mode_gate.S platform/dos/protected_mode_interrupts.S
  platform/dos/break_handler.cpp platform/dos/console_hold.cpp platform/dos/dos.cpp platform/dos/dos_start.cpp
  platform/dos/platform_dos.cpp platform/dos/protected_mode_fault.cpp platform/dos/vcpi.cpp platform/dos/xms.cpp
  platform/dos/libc/math.cpp platform/dos/libc/stdio.cpp platform/dos/libc/stdlib.cpp
  platform/dos/libc/string.cpp platform/dos/libc/x87.cpp)

add_library(lumo16_dos_objects OBJECT ${DOS_SOURCES})
# Small, not fast, leaves the segment room for its stack: the seam, the C
# library (pow's time is the x87's own), the log and the progress line,
# which run a few times a block, a line or a run; what is built once a
# scene (the reader, the index, the screen's tiles, the lights' cells);
# and the shading's glue and the records, whose time goes to the x87. The
# render of the example scenes was measured in DOSBox either way: the list
# walks and the lights' searches (hit_search.cpp) stay fast, 2 to 4 per
# cent of every render for 928 bytes. The VGA driver stays fast: a dither
# at 320x240 selects a plane for every pixel.
file(GLOB DOS_SMALL_SOURCES ${CMAKE_SOURCE_DIR}/platform/dos/*.cpp ${CMAKE_SOURCE_DIR}/platform/dos/libc/*.cpp
     ${CMAKE_SOURCE_DIR}/base/log.cpp ${CMAKE_SOURCE_DIR}/base/progress.cpp ${CMAKE_SOURCE_DIR}/app/*.cpp
     ${CMAKE_SOURCE_DIR}/trace/screen_tiles.cpp ${CMAKE_SOURCE_DIR}/trace/wedges.cpp
     ${CMAKE_SOURCE_DIR}/trace/light_cells.cpp ${CMAKE_SOURCE_DIR}/trace/object_runs.cpp
     ${CMAKE_SOURCE_DIR}/trace/index/index_build.cpp ${CMAKE_SOURCE_DIR}/trace/index/scene_index.cpp
     ${CMAKE_SOURCE_DIR}/trace/intersect.cpp ${CMAKE_SOURCE_DIR}/scene/scene_reader.cpp
     ${CMAKE_SOURCE_DIR}/trace/shade.cpp ${CMAKE_SOURCE_DIR}/scene/decimal.cpp)
list(REMOVE_ITEM DOS_SMALL_SOURCES ${CMAKE_SOURCE_DIR}/platform/dos/libc/string.cpp)
set_source_files_properties(${DOS_SMALL_SOURCES} PROPERTIES COMPILE_OPTIONS -Os)
target_include_directories(lumo16_dos_objects PRIVATE ${CMAKE_SOURCE_DIR})
# Our C library's headers, and of the compiler's own only the freestanding ones.
# (CMake drops the compiler's own folder from include lists: it is given
# as an option.)
target_include_directories(lumo16_dos_objects SYSTEM PRIVATE ${CMAKE_SOURCE_DIR}/platform/dos/libc/include)
target_compile_options(lumo16_dos_objects PRIVATE "SHELL:-idirafter ${GCC_OWN_INCLUDE}")
target_compile_options(lumo16_dos_objects PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${DOS_FLAGS} -std=c++20>
                                                  $<$<COMPILE_LANGUAGE:ASM>:-m16>)

set(DOS_ELF ${CMAKE_BINARY_DIR}/lumo16.elf)
set(DOS_COM ${CMAKE_BINARY_DIR}/LUMO16.COM)
set(DOS_SCRIPT ${CMAKE_SOURCE_DIR}/platform/dos/com.ld)
add_custom_command(
  OUTPUT ${DOS_COM}
  COMMAND ${LUMO16_DOS_TOOL_PREFIX}ld -m elf_i386 -nostdlib --gc-sections --no-warn-rwx-segments -T ${DOS_SCRIPT} -o ${DOS_ELF} $<TARGET_OBJECTS:lumo16_dos_objects>
  COMMAND ${LUMO16_DOS_TOOL_PREFIX}objcopy -O binary ${DOS_ELF} ${DOS_COM}
  COMMAND ${CMAKE_COMMAND} -DCOM=${DOS_COM} -DELF=${DOS_ELF} -P ${CMAKE_SOURCE_DIR}/cmake/check-com-size.cmake
  DEPENDS lumo16_dos_objects $<TARGET_OBJECTS:lumo16_dos_objects> ${DOS_SCRIPT}
  COMMAND_EXPAND_LISTS
  COMMENT "Linking LUMO16.COM")
add_custom_target(dos ALL DEPENDS ${DOS_COM})

# LUMO16.ZIP: the package a DOS user unpacks (FreeDOS layout). Dated by
# SOURCE_DATE_EPOCH where it is set, so a build can be repeated to the byte.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
string(TIMESTAMP LUMO16_PACKAGE_DATE "%Y-%m-%d" UTC)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(DOS_ZIP ${CMAKE_BINARY_DIR}/lumo16.zip)
file(GLOB DOS_PACKAGE_SCENES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scenes/*.scn)
add_custom_command(
  OUTPUT ${DOS_ZIP}
  COMMAND ${CMAKE_COMMAND} -DCOM=${DOS_COM} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DVERSION=${PROJECT_VERSION}
          -DDATE=${LUMO16_PACKAGE_DATE} -DOUTPUT=${DOS_ZIP} -DPYTHON=${Python3_EXECUTABLE} -DSTAGE=${CMAKE_BINARY_DIR}/package
          -P ${CMAKE_SOURCE_DIR}/cmake/dos-package.cmake
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/package
  DEPENDS ${DOS_COM} ${CMAKE_SOURCE_DIR}/cmake/dos-package.cmake ${CMAKE_SOURCE_DIR}/docs/dos/LUMO16.TXT.in
          ${CMAKE_SOURCE_DIR}/docs/dos/LUMO16.LSM.in ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/tools/write_zip.py
          ${DOS_PACKAGE_SCENES}
  COMMENT "Packing lumo16.zip for DOS")
add_custom_target(dos_package ALL DEPENDS ${DOS_ZIP})
# LUMO16.COM is made by `dos` alone: were both targets to make it, a
# parallel build could run its link twice at once, each over the other's
# lumo16.elf.
add_dependencies(dos_package dos)
