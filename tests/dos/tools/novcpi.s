# SPDX-License-Identifier: MIT
# NOVCPI.COM: stays resident and answers every VCPI call (int 67h,
# AH=DEh) with "function not supported", as a memory manager loaded with
# NOVCPI does; the rest of EMS goes on to the manager.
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
    mov $0x3567, %ax            # the manager's vector, into ES:BX
    int $0x21
    mov %bx, manager
    mov %es, manager+2
    mov $0x2567, %ax            # ours, from DS:DX
    mov $handler, %dx
    int $0x21
    mov $install+15, %dx        # keep the PSP and the handler, in paragraphs
    shr $4, %dx
    mov $0x3100, %ax
    int $0x21
