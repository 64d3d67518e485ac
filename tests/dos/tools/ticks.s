# SPDX-License-Identifier: MIT
# TICKS.COM: adds a line to TICKS.TXT with the BIOS's count of timer ticks
# (0040:006Ch, 18.2 a second, kept by the IRQ 0 handler), in hex: DOS's
# clock as it stands.
    .code16
    .globl _start
_start:
    push %es
    mov $0x40, %ax
    mov %ax, %es
    mov %es:0x6C, %ax
    mov %es:0x6E, %dx
    pop %es
    mov $line, %di
    mov %dx, %bx
    call hex_word
    mov %ax, %bx
    call hex_word
    mov $0x3D01, %ax            # open for writing, else create
    mov $name, %dx
    int $0x21
    jnc 1f
    mov $0x3C00, %ax
    xor %cx, %cx
    int $0x21
1:  mov %ax, %bx
    mov $0x4202, %ax            # to the end
    xor %cx, %cx
    xor %dx, %dx
    int $0x21
    mov $0x4000, %ax
    mov $10, %cx
    mov $line, %dx
    int $0x21
    mov $0x3E00, %ax
    int $0x21
    mov $0x4C00, %ax
    int $0x21

# BX as four hex digits at DI.
hex_word:
    mov $4, %cx
2:  rol $4, %bx
    mov %bl, %dl
    and $0x0F, %dl
    add $'0', %dl
    cmp $'9', %dl
    jbe 3f
    add $7, %dl
3:  mov %dl, (%di)
    inc %di
    loop 2b
    ret

name:
    .asciz "TICKS.TXT"
line:
    .ascii "00000000\r\n"
