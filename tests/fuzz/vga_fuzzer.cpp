// SPDX-License-Identifier: MIT
// libFuzzer target: the emulated adapter under random programs.
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_fail_on(fuzz_vga_input(data, size));
    return 0;
}
