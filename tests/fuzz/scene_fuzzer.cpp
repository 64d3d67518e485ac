// SPDX-License-Identifier: MIT
// libFuzzer target: whatever the scene reader accepts is traced and shown.
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_scene_input(data, size);
    return 0;
}
