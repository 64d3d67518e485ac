# SPDX-License-Identifier: MIT
# TEXTINFO.COM: writes TEXTINFO.BIN, what a DOS user sees of the text
# screen: the BIOS mode, its columns, its last row and character height
# (from the BIOS data area), the cursor shape, then the screen's 8000
# bytes at B800:0000 (character, attribute) for up to 80 x 50 cells.
    .code16
    .globl _start
_start:
    mov $0x0F00, %ax
    int $0x10
    mov %al, info
    mov %ah, info + 1
    push %es
    mov $0x40, %ax
    mov %ax, %es
    mov %es:0x84, %al
    mov %al, info + 2
    mov %es:0x85, %al
    mov %al, info + 3
    pop %es
    mov $0x0300, %ax
    xor %bx, %bx
    int $0x10
    mov %cx, info + 4
    mov $0x3C00, %ax
    xor %cx, %cx
    mov $name, %dx
    int $0x21
    mov %ax, %bx
    mov $0x4000, %ax
    mov $6, %cx
    mov $info, %dx
    int $0x21
    push %ds
    mov $0xB800, %ax
    mov %ax, %ds
    mov $0x4000, %ax
    mov $8000, %cx
    xor %dx, %dx
    int $0x21
    pop %ds
    mov $0x3E00, %ax
    int $0x21
    mov $0x4C00, %ax
    int $0x21
name:
    .asciz "TEXTINFO.BIN"
info:
    .space 6
