# SPDX-License-Identifier: MIT
# NOVCPI.COM: stays resident and answers every VCPI call (int 67h,
# AH=DEh) with "function not supported", as a memory manager loaded with
# NOVCPI does; the rest of EMS goes on to the manager.
    .include "resident.inc"
    .code16
    .globl _start
_start:
    jmp install
manager:
    .word 0, 0
handler:
    cmp $0xDE, %ah
    jne 1f
    mov $0x84, %ah
    iret
1:
    ljmp *%cs:manager
install:
    stay_resident 0x67, manager, handler
