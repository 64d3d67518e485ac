// SPDX-License-Identifier: MIT
// Vectors and ray segments, and the numeric rules every computation on them
// follows.
//
// Every stored value is a 32-bit float; every expression is evaluated in
// double and rounded to float once, when it is stored. The casts to double
// below are what make the pictures bit-identical across compilers.
#pragma once

#include <math.h>
#include <stdint.h>

struct Vector3f {
    float x;
    float y;
    float z;
};

// The points origin + t * dir for t in [0, 1]; |dir| is the reach.
struct RaySegment {
    Vector3f origin;
    Vector3f dir;
};

// A float as it is stored. The compiler turns (float)((double)a - b), a
// and b floats, into one float operation, and (float)sqrt((double)a) into
// sqrtf(a): the same values where floats are rounded as they are made. The
// x87 keeps such a result at double's precision while it stays in a
// register; through memory it is rounded as on every other target. Every
// operation on floats alone goes through here.
//
// Two more rules hold these roundings on every target, and every build
// passes them (CMakeLists.txt, cmake/dos-build.cmake):
// -ffp-contract=off, or a product and a sum would be fused into one
// multiply-add that rounds once where the code rounds twice; and, with GCC,
// -fno-tree-slp-vectorize, or the vectorizer packs neighbouring scalar
// expressions into vector operations and drops a store to float between
// them (a hit point's coordinates, reused for its normal), and a lane form
// of the sphere test would differ from the scalar code inlined beside it.
inline float stored_float(float x)
{
#if defined(__i386__) && !defined(__SSE2__)
    asm("" : "+m"(x));
#endif
    return x;
}

// A float's magnitude as its bits, which order as the magnitudes do (a NaN
// above every other): compared as integers, without the x87, which on a
// 386 or 486 compares only through its status word.
inline uint32_t magnitude_bits(float v)
{
    return __builtin_bit_cast(uint32_t, v) & 0x7FFFFFFFu;
}

// A float's exponent bits: all set for infinities and NaNs alone.
const uint32_t FLOAT_EXPONENT_BITS = 0x7F800000u;

// The bits of -0.0f: those of every float below 0 are greater.
const uint32_t NEGATIVE_ZERO_BITS = 0x80000000u;

// v == 0.0f, -0 included, NaN not.
inline bool is_zero(float v)
{
    return magnitude_bits(v) == 0;
}

// a . b, summed left to right in double, not rounded.
inline double vec_dot(Vector3f a, Vector3f b)
{
    return (double)a.x * b.x + (double)a.y * b.y + (double)a.z * b.z;
}

// a - b per axis, each component rounded to float.
inline Vector3f vec_sub(Vector3f a, Vector3f b)
{
    return {stored_float((float)((double)a.x - b.x)), stored_float((float)((double)a.y - b.y)),
            stored_float((float)((double)a.z - b.z))};
}

// Length as the float-rounded square root of v . v.
inline float vec_length(Vector3f v)
{
    return (float)sqrt(vec_dot(v, v));
}

// v / length per axis, each quotient rounded to float. The caller decides
// what a zero length means.
inline Vector3f vec_div(Vector3f v, float length)
{
    return {stored_float((float)((double)v.x / length)), stored_float((float)((double)v.y / length)),
            stored_float((float)((double)v.z / length))};
}

inline Vector3f vec_cross(Vector3f a, Vector3f b)
{
    return {(float)((double)a.y * b.z - (double)a.z * b.y), (float)((double)a.z * b.x - (double)a.x * b.z),
            (float)((double)a.x * b.y - (double)a.y * b.x)};
}

inline Vector3f vec_reflect(Vector3f v, Vector3f n)
{
    float d = (float)vec_dot(v, n);
    double twice_d = 2.0 * d;
    return {(float)((double)v.x - twice_d * n.x), (float)((double)v.y - twice_d * n.y),
            (float)((double)v.z - twice_d * n.z)};
}
