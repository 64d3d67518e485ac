/* SPDX-License-Identifier: MIT */
/* LUMO16.COM: one 64 KiB segment, loaded at offset 0x100. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* The deepest stack measured (a fill pattern, DOSBox, both sizes, ten
   thousand spheres through the index, in real and in V86 mode with the
   interrupts reflected) was 4.4 KiB. */
STACK_RESERVE = 6144;

SECTIONS
{
    . = 0x100;
    .text : { *(.text.start) *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) }
    .init_array : {
        __init_array_start = .;
        KEEP(*(SORT(.init_array.*)))
        KEEP(*(.init_array))
        __init_array_end = .;
    }
    .data : { *(.data .data.*) }
    __image_end = .;
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        __bss_end = .;
    }
    /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) *(.gnu.*) }
}

ASSERT(__bss_end + STACK_RESERVE <= 0xFFF0, "LUMO16.COM outgrows its 64 KiB segment (code, data and stack)")
