# SPDX-License-Identifier: MIT
# Start-up code of LUMO16.COM. DOS loads a .COM at offset 0x100 of one
# segment that CS, DS, ES and SS all name; the C++ code is 16-bit code with
# 32-bit operands and addresses (g++ -m16), so calls push 32-bit returns.
# Every check that can refuse comes before the screen is touched, each
# with its message and status 1.
    .code16
    .section .text.start, "ax"
    .globl _start
_start:
    # Until the CPU is known to be a 386, 8086 instructions only (and short
    # jumps): FLAGS bits 12-15 stay set on an 8086 and clear on a 286 in
    # real mode; a 386 can change them.
    cld
    pushfw
    popw    %dx
    movw    %dx, %ax
    andw    $0x0FFF, %ax
    pushw   %ax
    popfw
    pushfw
    popw    %ax
    andw    $0xF000, %ax
    cmpw    $0xF000, %ax
    je      refuse_cpu
    movw    %dx, %ax
    orw     $0xF000, %ax
    pushw   %ax
    popfw
    pushfw
    popw    %ax
    pushw   %dx
    popfw
    testw   $0xF000, %ax
    jnz     cpu_is_386
refuse_cpu:
    movw    $cpu_message, %dx
    movw    $cpu_message_end - cpu_message, %cx
refuse:
    movb    $0x40, %ah
    movw    $2, %bx
    int     $0x21
    movw    $0x4C01, %ax
    int     $0x21

cpu_is_386:
    movw    %ds, program_segment

    # Give DOS back all but our 64 KiB, so that memory can be allocated. A
    # smaller block (a .COM loaded high into a small upper memory block)
    # would not hold the stack: DOS refuses the resize then.
    movw    $0x4A00, %ax
    movw    $0x1000, %bx
    int     $0x21
    jnc     1f
    movw    $memory_message, %dx
    movw    $memory_message_end - memory_message, %cx
    jmp     refuse
1:
    cli
    movl    $0xFFF0, %esp           # all 32 bits: the compiled code uses ESP
    sti

    # A coprocessor answers FNINIT with a clear status word; without one
    # (a 386SX or 486SX alone) the store does not happen.
    fninit
    fnstsw  fpu_probe
    cmpb    $0, fpu_probe
    je      2f
    movw    $fpu_message, %dx
    movw    $fpu_message_end - fpu_message, %cx
    jmp     refuse
2:
    # Zero the bss.
    movw    $__bss_start, %di
    movw    $__bss_end, %cx
    subw    %di, %cx
    xorb    %al, %al
    rep stosb

    # The FPU: round to nearest, 53-bit significands (as double arithmetic
    # on the host), every exception masked.
    fldcw   fpu_control

    # Under a memory manager the CPU runs in virtual 8086 mode, where flat
    # real mode cannot be had: the program becomes a VCPI client there.
    smsw    %ax
    testb   $1, %al
    jz      3f
    calll   vcpi_start
    testb   %al, %al
    jnz     4f
    movw    $0x4C01, %ax            # the refusal is written
    int     $0x21
3:  calll   enter_flat_real_mode
4:
    # Static constructors.
    movl    $__init_array_start, %esi
5:  cmpl    $__init_array_end, %esi
    jae     6f
    pushl   %esi
    movl    (%esi), %eax
    calll   *%eax
    popl    %esi
    addl    $4, %esi
    jmp     5b
6:
    calll   dos_start               # parses the command tail, runs main
    movb    $0x4C, %ah              # exit with main's status in AL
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
cpu_message:
    .ascii  "lumo16: this PC has a CPU older than a 386; lumo16 needs a 386 or later\r\n"
cpu_message_end:
memory_message:
    .ascii  "lumo16: DOS gave the program less than the 64 KiB of memory it needs;\r\n"
    .ascii  "load it low (not with LOADHIGH), or free some conventional memory\r\n"
memory_message_end:
fpu_message:
    .ascii  "lumo16: this PC has no floating-point unit (a 386SX or 486SX without a\r\n"
    .ascii  "coprocessor?); lumo16 needs one\r\n"
fpu_message_end:

    .section .data
    .p2align 3
gdt:
    .quad   0
    .quad   0x00CF92000000FFFF      # data: base 0, limit 4 GiB, read/write
gdt_limit:
    .word   15
gdt_base:
    .long   0
fpu_probe:
    .word   0x5A5A

    .section .note.GNU-stack, "", @progbits
