// SPDX-License-Identifier: MIT
// libFuzzer target: the redisplay and the palette under any FrameRows.
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_fail_on(fuzz_dither_input(data, size));
    return 0;
}
