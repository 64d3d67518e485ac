# SPDX-License-Identifier: MIT
# MONOVGA.COM: stays resident and answers int 10h AX=1A00h (the display
# combination code) as a VGA with a monochrome monitor does, BL=07h, which
# DOSBox, offering only colour VGA, never says. Every other call goes on
# to the BIOS.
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
    mov $0x3510, %ax            # the BIOS's vector, into ES:BX
    int $0x21
    mov %bx, bios
    mov %es, bios+2
    mov $0x2510, %ax            # ours, from DS:DX
    mov $handler, %dx
    int $0x21
    mov $install+15, %dx        # keep the PSP and the handler, in paragraphs
    shr $4, %dx
    mov $0x3100, %ax
    int $0x21
