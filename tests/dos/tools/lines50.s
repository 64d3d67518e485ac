# SPDX-License-Identifier: MIT
# LINES50.COM: 80x50 text (the 8x8 font) and a cursor of its own shape,
# as a user may have set up before running lumo16.
    .code16
    .globl _start
_start:
    mov $0x1112, %ax
    xor %bl, %bl
    int $0x10
    mov $0x0100, %ax
    mov $0x0107, %cx
    int $0x10
    mov $0x4C00, %ax
    int $0x21
