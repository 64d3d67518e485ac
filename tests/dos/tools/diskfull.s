# SPDX-License-Identifier: MIT
# DISKFULL.COM: stays resident and makes the disk full for log files: a
# file created with a name ending in .LOG (int 21h AH=3Ch) takes no bytes
# when written (AH=40h answers as DOS does on a full disk: no error, AX=0),
# until another file is created with its handle (DOS closes a program's
# files when it ends). Every other call, and every other file, goes on.
    .include "resident.inc"
    .code16
    .globl _start
_start:
    jmp install
dos:
    .word 0, 0
log_handle:
    .word 0xFFFF
handler:
    cmp $0x40, %ah
    jne 1f
    cmp %cs:log_handle, %bx
    jne to_dos
    xor %ax, %ax
    clc
    lret $2
1:  cmp $0x3C, %ah
    jne to_dos
    push %si
    mov %dx, %si
2:  lodsb                       # to the name's last dot
    or %al, %al
    jz 4f
    cmp $'.', %al
    jne 2b
    mov (%si), %al
    or $0x20, %al
    cmp $'l', %al
    jne 2b
    mov 1(%si), %al
    or $0x20, %al
    cmp $'o', %al
    jne 2b
    mov 2(%si), %al
    or $0x20, %al
    cmp $'g', %al
    jne 2b
    cmpb $0, 3(%si)
    jne 2b
    pop %si
    pushf                       # a log: create it, and keep its handle
    lcall *%cs:dos
    jc 3f
    mov %ax, %cs:log_handle
3:  lret $2
4:  pop %si                     # another file: its handle is not the log's
    pushf
    lcall *%cs:dos
    jc 3b
    cmp %cs:log_handle, %ax
    jne 3b
    movw $0xFFFF, %cs:log_handle
    jmp 3b
to_dos:
    ljmp *%cs:dos
install:
    stay_resident 0x21, dos, handler
