// SPDX-License-Identifier: MIT
// What each light gives a shaded point before its shadow test: the segment
// to it, the diffuse factor and the highlight's base, and whether it can
// add anything at all. Worked out for two lights at once where the vector
// unit rounds as the scalar code does (SSE2 doubles), four with AVX, eight
// with AVX-512, one by one elsewhere; every form agrees to the bit.
#pragma once

#include <stdint.h>

#include "scene/scene_model.h"
#include "trace/hit_record.h"
#include "trace/list_packets.h"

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
    auto finite = [](float v) { return (double)v - v == 0.0; };  // NaN for infinities and NaN
    return {m.spec_power > 0.0f, finite(m.color.x) && finite(m.color.y) && finite(m.color.z)};
}

void light_terms(const SurfaceMaterial &m, const HitRecord &hit, LightTerms *terms);
// How many points light_terms_and_shadows_in_lanes takes at once: with one
// or two lights, a packet's segments are LANES_PER_POINT for each point. 0
// where it does not serve (fewer lanes, more lights).
int light_points_in_lanes();
const int LANES_PER_POINT = 2;  // lights 0 and count - 1, or an only light twice
const int MOST_LIGHT_POINTS = MOST_PACKET_LANES / LANES_PER_POINT;

// light_terms for points 0 to points - 1 (at most light_points_in_lanes()),
// terms[k] for m[k] and hit[k], with their shadow segments as columns in
// *shadows, lane LANES_PER_POINT * k + i point k's to light i (an only
// light in both), in place of the terms' to_light.
void light_terms_and_shadows_in_lanes(int points, const SurfaceMaterial *const m[], const HitRecord *const hit[],
                                      LightTerms *const terms[], LaneSegments *shadows);

// The scalar form, which the vector form must agree with.
void light_terms_one_by_one(const SurfaceMaterial &m, const HitRecord &hit, LightTerms *terms);
