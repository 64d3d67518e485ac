// SPDX-License-Identifier: MIT
// A CPU exception while the program runs as a VCPI client
// (protected_mode_interrupts.S calls this on a fresh stack): the text mode
// back, a message, and the way out that gives everything back. Status 3
// tells it from the refusals.
#include <stdio.h>
#include <stdlib.h>

#include "platform/dos/dos.h"

namespace {

const int FAULT_STATUS = 3;

}  // namespace

extern "C" [[noreturn]] void protected_mode_fault(uint32_t vector)
{
    dos_text_mode_back();
    fprintf(stderr, "lumo16: stopped by CPU exception %d in protected mode; please report it\n", (int)vector);
    exit(FAULT_STATUS);
}
