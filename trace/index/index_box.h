// SPDX-License-Identifier: MIT
// The index's box test: whether a segment can reach a box of spheres, with
// the box widened by a bound on the float sphere test's error, so that no
// hit the sphere test would report is ever skipped.
#pragma once

#include <math.h>
#include <stdint.h>
#include <string.h>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "base/vector.h"
#include "scene/scene_model.h"
#include "trace/index/float_lanes.h"

// Below this depth tree splits follow the surface area heuristic, deeper
// ones halve, so that no tree is deeper than this plus log2 of the sphere
// count (31 at the most).
const int SAH_DEPTH = 64;

// Beyond this the float arithmetic of the sphere test is not bounded here
// (squares near the float range): such spheres stay outside the index,
// such segments take the list walk.
constexpr double LARGEST_INDEXED = 1e15;

// A float the index can bound: finite and below LARGEST_INDEXED, told by
// its bits (those of the largest float below 10^15; any with larger
// magnitude bits is larger, infinite or NaN). Bits, not comparisons: an
// x87 emulator may answer a comparison with NaN either way.
const uint32_t LARGEST_INDEXED_BITS = 0x58635FA9;
static_assert(__builtin_bit_cast(float, LARGEST_INDEXED_BITS) < LARGEST_INDEXED &&
              __builtin_bit_cast(float, LARGEST_INDEXED_BITS + 1) > LARGEST_INDEXED);

inline bool index_bounds(float v)
{
    uint32_t bits;
    memcpy(&bits, &v, sizeof bits);
    return (bits & 0x7FFFFFFF) <= LARGEST_INDEXED_BITS;
}

// Short segments: a = |D|^2 loses its precision, and the bound with it.
const double SHORTEST_INDEXED_DIR2 = 1e-24;

// The smaller and the larger of two numbers that are not NaN (fmin and
// fmax are calls where the compiler must mind NaN).
inline double lesser(double a, double b)
{
    return a < b ? a : b;
}

inline double greater(double a, double b)
{
    return a > b ? a : b;
}

// What a lane holds about one child: its box (a centre and half widths,
// rounded outward) and the part of the margin that depends on it alone.
struct ChildBox {
    float centre[3];
    float half[3];
    float fixed_margin;
};

// What the margin needs of the balls in a box.
struct BallBounds {
    double max_radius;
    double max_reach;  // the largest sqrt(|C|^2 + r^2)
};

void add_ball(BallBounds *bounds, const SphereGeometry &sphere);
ChildBox bound_child(const double lo[3], const double hi[3], const BallBounds &balls);

// One number of the segment as the box test takes it: in every lane, save
// on DOS, whose test goes lane by lane and takes each number once (copying
// ten numbers into four lanes each cost a segment some 200 instructions).
#if !defined(LUMO16_TARGET_DOS)
typedef Lanes SegmentLane;
inline SegmentLane segment_lane_of(float v)
{
    return lanes_of(v);
}
#else
typedef float SegmentLane;
inline SegmentLane segment_lane_of(float v)
{
    return v;
}
#endif

// The segment as the box test needs it.
struct SegmentLanes {
    SegmentLane origin[3];
    SegmentLane inverse[3];    // a component of (nearly) 0 gets a large one of its own
    SegmentLane magnitude[3];  // of the inverse
    SegmentLane origin_margin;  // the part of every margin that |O| makes
};

SegmentLanes segment_lanes(const RaySegment &segment);

// The same numbers once each: the origin's part, shared by the segments
// from one point (a point's shadow segments),
struct SegmentOrigin {
    float origin[3];
    float margin;
};

// Numbers of the error bound that index_box.cpp derives, here for the
// walks to inline segment_origin.
constexpr double MAGNITUDE_ERROR = 0x1p-22;
constexpr double TINY_MARGIN = 1e-30;
constexpr double LANE_SCALE = 1 + 0x1p-8;
constexpr double LANE_TINY_MARGIN = 1e-20;
constexpr double BOX_SLACK = 0x1p-22;

inline SegmentOrigin segment_origin(Vector3f o)
{
    // The L1 norm is no less than |O|.
    double margin = MAGNITUDE_ERROR * (fabs((double)o.x) + fabs((double)o.y) + fabs((double)o.z)) + TINY_MARGIN;
    return {{o.x, o.y, o.z}, (float)((margin * LANE_SCALE + LANE_TINY_MARGIN) * (1 + BOX_SLACK))};
}

// and the direction's.
struct SegmentInverse {
    float inverse[3];
    float magnitude[3];
};

// Components below this count as 0: their inverse is that of the divisor.
constexpr float PARALLEL_BELOW = 0x1p-70f;
constexpr float PARALLEL_DIVISOR = 0x1p-70f;

inline SegmentInverse segment_inverse(Vector3f dir)
{
    SegmentInverse inverse;
#if defined(__SSE__)
    // The three divisions in one: the same quotients, each rounded once.
    const __m128 sign = _mm_set1_ps(-0.0f);
    __m128 d = _mm_setr_ps(dir.x, dir.y, dir.z, 1.0f);
    __m128 parallel = _mm_cmplt_ps(_mm_andnot_ps(sign, d), _mm_set1_ps(PARALLEL_BELOW));
    __m128 divisor = _mm_or_ps(_mm_and_ps(parallel, _mm_set1_ps(PARALLEL_DIVISOR)), _mm_andnot_ps(parallel, d));
    __m128 v = _mm_div_ps(_mm_set1_ps(1.0f), divisor);
    alignas(16) float lanes[2][4];
    _mm_store_ps(lanes[0], v);
    _mm_store_ps(lanes[1], _mm_andnot_ps(sign, v));
    for (int k = 0; k < 3; ++k) {
        inverse.inverse[k] = lanes[0][k];
        inverse.magnitude[k] = lanes[1][k];
    }
#else
    const float d[3] = {dir.x, dir.y, dir.z};
    for (int k = 0; k < 3; ++k) {
        float v = stored_float(1.0f / (fabs((double)d[k]) < PARALLEL_BELOW ? PARALLEL_DIVISOR : d[k]));
        inverse.inverse[k] = v;
        inverse.magnitude[k] = (float)fabs((double)v);
    }
#endif
    return inverse;
}

// The margin's part per unit of the largest |O - centre| of the three axes,
// with the float test's own share: see index_box.cpp.
constexpr float LANE_DISTANCE_ERROR = 0x1.c1cp-10f;  // 2^-10 * 1.75 * (1 + 2^-8)

// One axis of the slab test: where the segment comes into the widened box
// along it, and where it leaves. The side of the box it meets first is the
// centre's t less the half width's, whichever way the segment runs.
struct Slab {
    Lanes in;
    Lanes out;
};

inline Slab slab(Lanes to_centre, Lanes half, Lanes margin, const SegmentLanes &s, int k)
{
    Lanes centre_t = to_centre * s.inverse[k];
    Lanes half_t = (half + margin) * s.magnitude[k];
    return {centre_t - half_t, centre_t + half_t};
}

// Which of a node's four boxes the segment can reach between t = 0 and
// t = `until` (at most 1), as bits; `enter` gets, per lane, a t no later
// than where it comes in.
#if !defined(LUMO16_TARGET_DOS)
inline int32_t reaching_lanes(const Lanes centre[3], const Lanes half[3], Lanes fixed_margin,
                              const SegmentLanes &s, float until, Lanes *enter)
{
    Lanes x = centre[0] - s.origin[0];
    Lanes y = centre[1] - s.origin[1];
    Lanes z = centre[2] - s.origin[2];
    Lanes distance = lanes_max(lanes_max(lanes_abs(x), lanes_abs(y)), lanes_abs(z));
    Lanes margin = distance * LANE_DISTANCE_ERROR + (fixed_margin + s.origin_margin);
    Slab sx = slab(x, half[0], margin, s, 0);
    Slab sy = slab(y, half[1], margin, s, 1);
    Slab sz = slab(z, half[2], margin, s, 2);
    Lanes first = lanes_max(lanes_max(sx.in, sy.in), lanes_max(sz.in, lanes_of(0.0f)));
    Lanes last = lanes_min(lanes_min(sx.out, sy.out), lanes_min(sz.out, lanes_of(until)));
    *enter = first;
    return lane_bits_of(first <= last);
}
#else
// The same test lane by lane: on the x87 the four-lane form is spelled out
// operation by operation, four times the code in a segment that has little
// room. Wider intermediates only bring it nearer the exact answer, which
// the margin already bounds.
inline int32_t reaching_lanes(const Lanes centre[3], const Lanes half[3], Lanes fixed_margin,
                              const SegmentLanes &s, float until, Lanes *enter)
{
    int32_t bits = 0;
    for (int i = 0; i < LANES; ++i) {
        float to_centre[3];
        float distance = 0.0f;
        for (int k = 0; k < 3; ++k) {
            to_centre[k] = centre[k][i] - s.origin[k];
            float magnitude = (float)fabs((double)to_centre[k]);
            distance = magnitude > distance ? magnitude : distance;
        }
        float margin = distance * LANE_DISTANCE_ERROR + (fixed_margin[i] + s.origin_margin);
        float first = 0.0f;
        float last = until;
        for (int k = 0; k < 3; ++k) {
            float centre_t = to_centre[k] * s.inverse[k];
            float half_t = (half[k][i] + margin) * s.magnitude[k];
            float in = centre_t - half_t;
            float out = centre_t + half_t;
            first = in > first ? in : first;
            last = out < last ? out : last;
        }
        (*enter)[i] = first;
        if (first <= last)
            bits |= 1 << i;
    }
    return bits;
}
#endif
