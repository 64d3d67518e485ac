// SPDX-License-Identifier: MIT
// Where a segment meets a surface, and the segment window every test uses.
#pragma once

#include "base/vector.h"

struct HitRecord {
    Vector3f point;
    Vector3f normal;       // never turned toward the segment
    Vector3f reflect_dir;  // unit length
    float t;
};

constexpr float RAY_REACH = 1000.0f;  // the length of a primary or reflected segment
constexpr double HIT_T_MIN = 1e-6;  // a double on purpose: the float nearest 1e-6 fails it
// The window's far end: t = 1 is origin + dir.
constexpr double SEGMENT_END = 1.0;
