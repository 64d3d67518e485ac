// SPDX-License-Identifier: MIT
// The heuristic's boxes, in the two forms the build keeps them in: two
// float lanes (lo and hi) everywhere, and where the CPU has AVX one
// register of eight floats, -lo beside hi, which a single max grows. Both
// forms work out the same floats: max(-a, -b) is -min(a, b) and hi + -lo
// is hi - lo, bit for bit.
#pragma once

#include <float.h>
#include <string.h>

#include "trace/kernels/lane_kinds.h"
#include "trace/index/float_lanes.h"
#include "trace/index/scene_index.h"

// Beyond every indexed coordinate (the DOS library has no HUGE_VALF).
const float SAH_FAR = FLT_MAX;

// A sphere as lanes: x, y, z and its radius.
static_assert(sizeof(SphereGeometry) == sizeof(Lanes));
inline Lanes ball_lanes(const IndexedObject &item)
{
#if defined(__SSE2__)
    Lanes ball;
    memcpy(&ball, &item.sphere, sizeof ball);
    return ball;
#else  // the x87's lanes are memory: four moves, not a call of memcpy
    const SphereGeometry &s = item.sphere;
    return Lanes{s.center.x, s.center.y, s.center.z, s.radius};
#endif
}

// xy + yz + zx of a box's sides, the products in lanes.
inline float sides_half_area(Lanes side)
{
    Lanes next = __builtin_shufflevector(side, side, 1, 2, 0, 3);
    Lanes products = side * next;
    return products[0] + products[1] + products[2];
}

struct LaneBoxes {
    struct Box {
        Lanes lo;
        Lanes hi;
    };

    static Box empty() { return {lanes_of(SAH_FAR), lanes_of(-SAH_FAR)}; }
    static Box of_ball(Lanes ball)
    {
        Lanes r = lanes_abs(lanes_of(ball[3]));
        return {ball - r, ball + r};
    }
    static Box merged(const Box &a, const Box &b) { return {lanes_min(a.lo, b.lo), lanes_max(a.hi, b.hi)}; }
    static float half_area(const Box &b) { return sides_half_area(b.hi - b.lo); }
};

#if defined(LUMO16_EIGHT_CHILD_NODES)
struct AvxBoxes {
    using Box = __m256;  // -lo in lanes 0-3, hi in lanes 4-7

    AVX_FUNCTION static Box empty() { return _mm256_set1_ps(-SAH_FAR); }
    AVX_FUNCTION static Box of_ball(Lanes ball)
    {
        Lanes r = lanes_abs(lanes_of(ball[3]));
        Lanes negated_lo = lanes_negated(ball - r);
        return _mm256_insertf128_ps(_mm256_castps128_ps256((__m128)negated_lo), (__m128)(ball + r), 1);
    }
    AVX_FUNCTION static Box merged(Box a, Box b) { return _mm256_max_ps(a, b); }
    AVX_FUNCTION static float half_area(Box b)
    {
        Lanes negated_lo = (Lanes)_mm256_castps256_ps128(b);
        Lanes hi = (Lanes)_mm256_extractf128_ps(b, 1);
        return sides_half_area(hi + negated_lo);
    }
};
#endif
