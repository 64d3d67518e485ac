# SPDX-License-Identifier: MIT
# MONOVGA.COM: stays resident and answers int 10h AX=1A00h (the display
# combination code) as a VGA with a monochrome monitor does, BL=07h, which
# DOSBox, offering only colour VGA, never says. Every other call goes on
# to the BIOS.
    .include "resident.inc"
    .code16
    .globl _start
_start:
    jmp install
bios:
    .word 0, 0
handler:
    cmp $0x1A00, %ax
    jne 1f
    mov $0x1A, %al
    mov $0x0007, %bx
    iret
1:
    ljmp *%cs:bios
install:
    stay_resident 0x10, bios, handler
