// SPDX-License-Identifier: MIT
// libFuzzer target: the scene reader alone, with checks on what it built.
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_fail_on(fuzz_reader_input(data, size));
    return 0;
}
