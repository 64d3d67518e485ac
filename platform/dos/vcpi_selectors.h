/* SPDX-License-Identifier: MIT */
/* The VCPI client's GDT, as vcpi.cpp fills it and the assembly of the gate
   (real_mode_gate.S) and of the interrupts (protected_mode_interrupts.S)
   loads it: plain defines, so that both languages read them. */
#ifndef LUMO16_VCPI_SELECTORS_H
#define LUMO16_VCPI_SELECTORS_H

#define VCPI_CODE_SELECTOR 0x08   /* 16-bit code, based at the program's segment */
#define VCPI_DATA_SELECTOR 0x10   /* 4 GiB of data, based there too */
#define VCPI_TSS_SELECTOR 0x18
#define VCPI_SERVER_SELECTOR 0x20 /* and the two after it: the server's */
#define VCPI_GDT_ENTRIES 7

#endif
