# SPDX-License-Identifier: MIT
# The gate to DOS, the BIOS and the drivers (real_mode.h). In flat real
# mode, and in virtual 8086 mode before protected mode is entered (or while
# DOS calls the program back, as at Ctrl+Break), a call is made at once.
# In protected mode under VCPI it is made from virtual 8086 mode: a switch
# there through the server's entry, the call, and int 67h AX=DE0Ch back.
# Interrupts stay off from the call's choice of vector to the return to
# protected mode, so an interrupt reflected meanwhile cannot change either.
#include "platform/dos/real_mode.h"
#include "platform/dos/vcpi_selectors.h"
    .code16

    .set VCPI_SWITCH, 0xDE0C
    .set V86_FLAGS, 0x00023002      # VM, IOPL 3, interrupts off
    .set TSS_BUSY, 0x02             # in the TSS descriptor's type

# What the C++ caller keeps (cdecl) and its interrupt flag, with
# interrupts off from here: gate_done gives them back.
.macro hold_callers_state
    pushl   %ebp
    pushl   %ebx
    pushl   %esi
    pushl   %edi
    pushfl
    cli
.endm

    .section .text.real_mode_gate, "ax"

# void real_mode_interrupt(uint8_t vector, RealModeRegisters *registers)
    .globl real_mode_interrupt
real_mode_interrupt:
    xorb    %cl, %cl
    jmp     gate

# void real_mode_far_call(uint32_t address, RealModeRegisters *registers)
    .globl real_mode_far_call
real_mode_far_call:
    movb    $1, %cl

gate:
    hold_callers_state
    movl    24(%esp), %eax
    movl    %eax, far_target
    movb    %al, .Linterrupt + 1
    movb    %cl, far_call_wanted
    movl    28(%esp), %eax          # the registers lie in our segment
    movw    %ax, gate_registers
    cmpb    $0, in_protected_mode
    jne     through_v86
    callw   call_in_real_mode
gate_done:
    popfl
    popl    %edi
    popl    %esi
    popl    %ebx
    popl    %ebp
    retl

# The call itself, in real or virtual 8086 mode: SS = DS = our segment.
call_in_real_mode:
    movw    gate_registers, %bp
    pushw   %bp
    movw    REAL_MODE_ES(%bp), %es
    movl    REAL_MODE_EAX(%bp), %eax
    movl    REAL_MODE_EBX(%bp), %ebx
    movl    REAL_MODE_ECX(%bp), %ecx
    movl    REAL_MODE_EDX(%bp), %edx
    movl    REAL_MODE_ESI(%bp), %esi
    movl    REAL_MODE_EDI(%bp), %edi
    cmpb    $0, far_call_wanted
    jne     1f
.Linterrupt:
    int     $0                      # the vector is stored into it above
    jmp     2f
1:  lcallw  *far_target
2:  pushfw
    movw    %sp, %bp
    movw    2(%bp), %bp
    movl    %eax, REAL_MODE_EAX(%bp)
    movl    %ebx, REAL_MODE_EBX(%bp)
    movl    %ecx, REAL_MODE_ECX(%bp)
    movl    %edx, REAL_MODE_EDX(%bp)
    movl    %esi, REAL_MODE_ESI(%bp)
    movl    %edi, REAL_MODE_EDI(%bp)
    movw    %es, REAL_MODE_ES(%bp)
    popw    REAL_MODE_FLAGS(%bp)
    popw    %bp
    pushw   %ds                     # the compiled code takes ES = DS
    popw    %es
    retw

# From protected mode: the server's entry takes a V86 frame as IRETD pops
# it, after the far call's own return address. The V86 stack is ours, as
# it is now.
through_v86:
    movl    %esp, gate_saved_esp
    movzwl  program_segment, %eax
    pushl   %eax                    # GS
    pushl   %eax                    # FS
    pushl   %eax                    # DS
    pushl   %eax                    # ES
    pushl   %eax                    # SS
    pushl   gate_saved_esp          # ESP
    pushl   $V86_FLAGS
    pushl   %eax                    # CS
    pushl   $in_v86                 # EIP
    movb    $0, in_protected_mode
    movw    $VCPI_SWITCH, %ax
    lcalll  *vcpi_entry
in_v86:
    callw   call_in_real_mode
    .globl  vcpi_back_to_protected_mode
vcpi_back_to_protected_mode:
    cli
    andb    $~TSS_BUSY, vcpi_gdt + VCPI_TSS_SELECTOR + 5   # LTR takes only an available TSS
    movl    vcpi_switch_linear, %esi
    movw    $VCPI_SWITCH, %ax
    int     $0x67
in_protected_mode_again:
    movw    $VCPI_DATA_SELECTOR, %ax
    movw    %ax, %ds
    movw    %ax, %es
    movw    %ax, %fs
    movw    %ax, %gs
    movw    %ax, %ss
    movl    gate_saved_esp, %esp
    clts                            # a server's lazy FPU switching: not ours
    movb    $1, in_protected_mode
    jmp     gate_done

# void vcpi_enter_protected_mode(void): from virtual 8086 mode, once the
# tables are ready; returns in protected mode, interrupts as they were.
    .globl vcpi_enter_protected_mode
vcpi_enter_protected_mode:
    hold_callers_state
    movl    %esp, gate_saved_esp
    jmp     vcpi_back_to_protected_mode

    .section .data.real_mode_gate, "aw"
    .p2align 2
    .globl  in_protected_mode
in_protected_mode:
    .byte   0
far_call_wanted:
    .byte   0
gate_registers:
    .word   0
far_target:
    .long   0
gate_saved_esp:
    .long   0
    .globl  program_segment
program_segment:
    .word   0
    .p2align 2
    .globl  vcpi_entry              # the server's: offset, then selector
vcpi_entry:
    .long   0
    .word   0
    .p2align 2
    .globl  vcpi_switch_linear
vcpi_switch_linear:
    .long   0
    # What DE0Ch loads: CR3, the linear addresses of the GDTR and IDTR
    # images, LDTR, TR, EIP, CS.
    .globl  vcpi_switch_block
vcpi_switch_block:
    .long   0
    .long   0
    .long   0
    .word   0
    .word   VCPI_TSS_SELECTOR
    .long   in_protected_mode_again
    .word   VCPI_CODE_SELECTOR

    .section .note.GNU-stack, "", @progbits
