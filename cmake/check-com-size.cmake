# SPDX-License-Identifier: MIT
# A .COM image must fit its segment above the PSP, with room for the stack;
# and no string instruction may run with 16-bit addresses outside the
# start-up code (see the flags in dos-build.cmake).
file(SIZE ${COM} size)
math(EXPR limit "65536 - 256 - 6144")
if(size GREATER limit)
  message(FATAL_ERROR "LUMO16.COM is ${size} bytes: more than the ${limit} a .COM can hold with its stack")
endif()
execute_process(COMMAND objdump -d -m i386 -M addr16,data16 ${ELF} OUTPUT_VARIABLE code)
string(REGEX MATCHALL "\n +[0-9a-f]+:\t[^\t]*\t(rep[a-z]* )?(movs|stos|lods|scas|cmps)[bwl]? [^\n]*" strings "${code}")
list(LENGTH strings count)
if(count GREATER 1)  # the start-up code clears the bss with one, inside the segment
  message(FATAL_ERROR "LUMO16.COM has string instructions with 16-bit addresses:${strings}")
endif()
message(STATUS "LUMO16.COM: ${size} bytes")
