# SPDX-License-Identifier: MIT
# Start-up code of LUMO16.COM. DOS loads a .COM at offset 0x100 of one
# segment that CS, DS, ES and SS all name; the C++ code is 16-bit code with
# 32-bit operands and addresses (g++ -m16), so calls push 32-bit returns.
    .code16
    .section .text.start, "ax"
    .globl _start
_start:
    cli
    movl    $0xFFF0, %esp           # all 32 bits: the compiled code uses ESP
    sti
    cld

    # Flat real mode needs real mode: under EMM386 and friends the CPU runs
    # in V86 mode, where the switch would fault.
    smsw    %ax
    testb   $1, %al
    jnz     refuse_v86

    # Give DOS back all but our 64 KiB, so that memory can be allocated.
    movw    $0x4A00, %ax
    movw    $0x1000, %bx
    int     $0x21

    # Zero the bss.
    movw    $__bss_start, %di
    movw    $__bss_end, %cx
    subw    %di, %cx
    xorb    %al, %al
    rep stosb

    # The FPU: round to nearest, 53-bit significands (as double arithmetic
    # on the host), every exception masked.
    fninit
    fldcw   fpu_control

    calll   enter_flat_real_mode

    # Static constructors.
    movl    $__init_array_start, %esi
1:  cmpl    $__init_array_end, %esi
    jae     2f
    pushl   %esi
    movl    (%esi), %eax
    calll   *%eax
    popl    %esi
    addl    $4, %esi
    jmp     1b
2:
    calll   dos_start               # parses the command tail, runs main
    movb    $0x4C, %ah              # exit with main's status in AL
    int     $0x21

refuse_v86:
    movw    $0x4000, %ax
    movw    $2, %bx
    movw    $v86_message_end - v86_message, %cx
    movw    $v86_message, %dx
    int     $0x21
    movw    $0x4C01, %ax
    int     $0x21

# A brief trip into protected mode leaves DS, ES, FS and GS with a 4 GiB
# limit when the CPU returns to real mode, so plain 32-bit offsets reach
# video memory and the DOS memory above our segment.
enter_flat_real_mode:
    cli
    pushw   %ds
    pushw   %es
    xorl    %eax, %eax
    movw    %ds, %ax
    shll    $4, %eax
    addl    $gdt, %eax
    movl    %eax, gdt_base
    lgdtl   gdt_limit
    movl    %cr0, %eax
    orb     $1, %al
    movl    %eax, %cr0
    jmp     3f
3:  movw    $8, %bx
    movw    %bx, %ds
    movw    %bx, %es
    movw    %bx, %fs
    movw    %bx, %gs
    andb    $0xFE, %al
    movl    %eax, %cr0
    jmp     4f
4:  popw    %es
    popw    %ds
    xorw    %ax, %ax
    movw    %ax, %fs
    movw    %ax, %gs
    sti
    retl

    .section .rodata
fpu_control:
    .word   0x027F
v86_message:
    .ascii  "lumo16: the CPU runs in virtual 8086 mode (EMM386 or a DOS box?);\r\n"
    .ascii  "boot plain DOS without a memory manager to run it\r\n"
v86_message_end:

    .section .data
    .p2align 3
gdt:
    .quad   0
    .quad   0x00CF92000000FFFF      # data: base 0, limit 4 GiB, read/write
gdt_limit:
    .word   15
gdt_base:
    .long   0

    .section .note.GNU-stack, "", @progbits
