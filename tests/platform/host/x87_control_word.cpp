// SPDX-License-Identifier: MIT
// On the x87 (the i686 build), the precision control of main and of every
// worker thread the seam starts: double (53 bits), as the pictures need.
// Prints each thread's control word; exit status 1 if any is not double.
#include <stdint.h>
#include <stdio.h>

#include "platform/host/workers.h"
#include "platform/platform.h"

namespace {

const uint16_t PRECISION_CONTROL = 0x0300;
const uint16_t DOUBLE_PRECISION = 0x0200;
const int16_t THREADS = 4;

uint16_t control_words[THREADS];

uint16_t control_word()
{
    uint16_t control;
    asm volatile("fnstcw %0" : "=m"(control));
    return control;
}

void record(void *, int16_t worker)
{
    control_words[worker] = control_word();
}

}  // namespace

int main()
{
    set_thread_count(THREADS);
    platform_start_workers(record, nullptr);
    record(nullptr, 0);
    platform_join_workers();
    int wrong = 0;
    for (int16_t i = 0; i < THREADS; ++i) {
        printf("%s %d: x87 control word %#06x\n", i == 0 ? "main    " : "worker", i, control_words[i]);
        wrong += (control_words[i] & PRECISION_CONTROL) != DOUBLE_PRECISION;
    }
    return wrong ? 1 : 0;
}
