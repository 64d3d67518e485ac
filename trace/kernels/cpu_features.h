// SPDX-License-Identifier: MIT
// What this CPU and system offer the lane forms: asked once, at start, by
// the table of lane forms (trace/lane_forms.h), and by nothing else.
#pragma once

// AVX: the CPU has it and the system saves its registers.
bool cpu_has_avx();
// AVX-512F beside AVX, its mask and upper registers saved too.
bool cpu_has_avx512();
