# SPDX-License-Identifier: MIT
# Which g++ can make LUMO16.COM: the g++ on the PATH where it makes x86
# code, else Debian's cross compiler for x86 where it is installed, else
# none. Used by the DOS toolchain, by the program's build (to leave
# LUMO16.COM out) and, as a script, by the test command:
#   cmake -P cmake/dos-compiler.cmake   prints the compiler, or nothing
set(LUMO16_X86_CROSS_NAMES "i686-linux-gnu-g++;x86_64-linux-gnu-g++" CACHE STRING
    "Cross compilers for x86 that can build LUMO16.COM on another CPU")

function(find_dos_compiler result)
  execute_process(COMMAND g++ -dumpmachine OUTPUT_VARIABLE machine OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET RESULT_VARIABLE failed)
  if(NOT failed AND machine MATCHES "^(x86_64|i[3-6]86)-")
    set(${result} g++ PARENT_SCOPE)  # with the host's own ld and objcopy
    return()
  endif()
  find_program(LUMO16_X86_CROSS_CXX NAMES ${LUMO16_X86_CROSS_NAMES})
  if(LUMO16_X86_CROSS_CXX)
    set(${result} "${LUMO16_X86_CROSS_CXX}" PARENT_SCOPE)
  else()
    set(${result} "" PARENT_SCOPE)
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  find_dos_compiler(compiler)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${compiler}")
endif()
