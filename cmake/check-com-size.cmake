# A .COM image must fit its segment above the PSP, with room for the stack.
file(SIZE ${COM} size)
math(EXPR limit "65536 - 256 - 4096")
if(size GREATER limit)
  message(FATAL_ERROR "LUMO16.COM is ${size} bytes: more than the ${limit} a .COM can hold with its stack")
endif()
message(STATUS "LUMO16.COM: ${size} bytes")
