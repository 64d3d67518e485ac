// SPDX-License-Identifier: MIT
// What each light gives a shaded point before its shadow test: the segment
// to it, the diffuse factor and the highlight's base, and whether it can
// add anything at all. Here in scalar code, the reference that the lanes'
// form (light_lanes.h) answers as to the bit; shade.cpp asks for them
// through the chosen forms (lane_forms.h).
#pragma once

#include <stdint.h>

#include "scene/scene_model.h"
#include "trace/hit_record.h"
#include "trace/kernels/lane_segments.h"

struct LightTerms {
    Vector3f to_light[MAX_LIGHTS];  // the shadow segment's direction
    float diffuse[MAX_LIGHTS];      // N . l, or 0 when not above 0
    double base[MAX_LIGHTS];        // R . l unrounded, or 0 when not above 0 or without a highlight
    uint32_t lit;                   // bit i: light i may add something, if nothing blocks it
};

// What the terms take from the material.
struct LitSurface {
    bool highlight;     // spec_power above 0
    bool finite_color;  // then a light whose factors are both 0 adds exactly nothing
};

inline LitSurface lit_surface(const SurfaceMaterial &m)
{
    // Not all exponent bits set: neither infinite nor NaN (told without the x87).
    auto finite = [](float v) { return (magnitude_bits(v) & FLOAT_EXPONENT_BITS) != FLOAT_EXPONENT_BITS; };
    return {m.spec_power > 0.0f, finite(m.color.x) && finite(m.color.y) && finite(m.color.z)};
}

void light_terms_one_by_one(const SurfaceMaterial &m, const HitRecord &hit, LightTerms *terms);

// With one or two lights, the lanes take several points side by side: a
// point's lights in LANES_PER_POINT lanes (lights 0 and count - 1, or an
// only light twice), a packet of MOST_LIGHT_POINTS points at most.
const int LANES_PER_POINT = 2;
const int MOST_LIGHT_POINTS = MOST_PACKET_LANES / LANES_PER_POINT;
