# SPDX-License-Identifier: MIT
# What reaches the program's IDT while it runs as a VCPI client: hardware
# interrupts, which go to their handlers in virtual 8086 mode (DOS's clock,
# the BIOS's keyboard buffer), and CPU exceptions, which end the run with
# a message and the text mode back (protected_mode_fault in vcpi.cpp).
# The 8259's vectors may be the exceptions' own (IRQ 0-7 at 08h-0Fh): the
# master's in-service register tells an interrupt from an exception there.
#include "platform/dos/real_mode.h"
#include "platform/dos/vcpi_selectors.h"
    .code16

    .set STACK_TOP, 0xFFF0
    .set PIC_MASTER_COMMAND, 0x20
    .set READ_IN_SERVICE, 0x0B
    .set READ_REQUESTS, 0x0A
    .set SPURIOUS_IRQ, 7
    .set UNEXPECTED_VECTOR, 0x100

    .section .text.protected_mode_interrupts, "ax"

# Stubs of 6 bytes each (vcpi.cpp fills the IDT with their addresses):
# the vector or IRQ number, then a jump with a 16-bit displacement.
    .globl  exception_stubs
exception_stubs:
    .set    vector, 0
    .rept   32
    .byte   0x68
    .word   vector
    .byte   0xE9
    .word   exception_common - (. + 2)
    .set    vector, vector + 1
    .endr

    .globl  irq_stubs
irq_stubs:
    .set    irq, 0
    .rept   16
    .byte   0x68
    .word   irq
    .byte   0xE9
    .word   irq_common - (. + 2)
    .set    irq, irq + 1
    .endr

    .globl  unexpected_interrupt_stub
unexpected_interrupt_stub:
    .byte   0x68
    .word   UNEXPECTED_VECTOR
    .byte   0xE9
    .word   exception_common - (. + 2)

# Stack: the vector (word), an error code for some exceptions, then
# EIP, CS and EFLAGS.
exception_common:
    pushl   %eax
    pushl   %ecx
    pushw   %ds
    movw    $VCPI_DATA_SELECTOR, %ax
    movw    %ax, %ds
    movw    10(%esp), %cx
    subw    pic_master_base, %cx
    cmpw    $8, %cx
    jae     a_fault
    movb    $READ_IN_SERVICE, %al
    outb    %al, $PIC_MASTER_COMMAND
    inb     $PIC_MASTER_COMMAND, %al
    movb    %al, %ah
    movb    $READ_REQUESTS, %al
    outb    %al, $PIC_MASTER_COMMAND
    shrb    %cl, %ah
    testb   $1, %ah
    jz      not_in_service
    movw    %cx, 10(%esp)           # an interrupt: its IRQ number
    popw    %ds
    popl    %ecx
    popl    %eax
    jmp     irq_common
not_in_service:
    cmpw    $SPURIOUS_IRQ, %cx
    jne     a_fault
    popw    %ds                     # a spurious IRQ 7: nothing to do
    popl    %ecx
    popl    %eax
    addl    $2, %esp
    iretl

# No return from here: our segments and a fresh stack, then the report.
a_fault:
    movzwl  10(%esp), %ecx
    movw    $VCPI_DATA_SELECTOR, %ax
    movw    %ax, %es
    movw    %ax, %fs
    movw    %ax, %gs
    movw    %ax, %ss
    movl    $STACK_TOP, %esp
    movb    $1, in_protected_mode
    pushl   %ecx
    calll   protected_mode_fault

# Stack: the IRQ number (word), then EIP, CS and EFLAGS.
irq_common:
    pushal
    pushw   %ds
    pushw   %es
    movw    $VCPI_DATA_SELECTOR, %ax
    movw    %ax, %ds
    movw    %ax, %es
    movzwl  36(%esp), %eax
    movzbl  pic_master_base, %edx
    cmpb    $8, %al
    jb      1f
    movzbl  pic_slave_base, %edx
    subb    $8, %al
1:  addl    %edx, %eax              # the vector in virtual 8086 mode
    subl    $REAL_MODE_SIZE, %esp
    movw    program_segment, %dx
    movw    %dx, REAL_MODE_ES(%esp)
    movl    %esp, %edx
    pushl   %edx
    pushl   %eax
    calll   real_mode_interrupt
    addl    $REAL_MODE_SIZE + 8, %esp
    popw    %es
    popw    %ds
    popal
    addl    $2, %esp
    iretl

    .section .data.protected_mode_interrupts, "aw"
    .globl  pic_master_base
pic_master_base:
    .word   0x08
    .globl  pic_slave_base
pic_slave_base:
    .byte   0x70

    .section .note.GNU-stack, "", @progbits
