# SPDX-License-Identifier: MIT
# CTRLC.COM: stays resident and plays a user at the keyboard (int 21h
# AH=3Fh, handle 0) who types one line of a scene and then Ctrl+C. At that
# second read it does what MS-DOS does at a Ctrl+C, and DOSBox's own DOS
# never does: int 23h with the caller's registers and stack. A handler
# that returns with RETF and the carry set asks DOS to end the program: it
# is ended (int 21h AH=4Ch, status 0FFh). Anything else goes on to DOS.
    .include "resident.inc"
    .code16
    .globl _start
_start:
    jmp install
dos:
    .word 0, 0
reads:
    .word 0
stack_before:
    .word 0
typed:
    .ascii "sphere 0 1 1 1 1 0.2 0.2 40 0.3\r\n"
typed_end:
handler:
    cmp $0x3F, %ah
    jne to_dos
    cmp $0, %bx
    jne to_dos
    incw %cs:reads
    cmpw $1, %cs:reads
    jne ctrl_c
    push %si                    # the line, into DS:DX (it fits: CX is more)
    push %di
    push %es
    push %ds
    pop %es
    mov %dx, %di
    mov $typed, %si
    mov $typed_end - typed, %cx
    cld
    cs rep movsb
    pop %es
    pop %di
    pop %si
    mov $typed_end - typed, %ax
    clc
    lret $2
ctrl_c:
    mov %sp, %cs:stack_before
    stc
    int $0x23
    jnc to_dos                  # IRET, or carry clear: go on
    cmp %sp, %cs:stack_before
    je to_dos                   # IRET with the carry set: go on too
    mov $0x4CFF, %ax            # RETF with the carry set: end it
to_dos:
    ljmp *%cs:dos
install:
    stay_resident 0x21, dos, handler
