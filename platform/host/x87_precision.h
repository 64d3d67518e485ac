// SPDX-License-Identifier: MIT
// On a CPU whose floating point is the x87 (32-bit x86 without SSE2): every
// operation rounded to double, as SSE2 and every other target round it.
// The x87's precision control belongs to each thread; elsewhere this is a
// no-op.
#pragma once

void use_double_precision();
