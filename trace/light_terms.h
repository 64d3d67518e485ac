// What each light gives a shaded point before its shadow test: the segment
// to it, the diffuse factor and the highlight's base, and whether it can
// add anything at all. Worked out for two lights at once where the vector
// unit rounds as the scalar code does (SSE2 doubles), four with AVX, one by
// one elsewhere; every form agrees to the bit.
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

void light_terms(const SurfaceMaterial &m, const HitRecord &hit, LightTerms *terms);
// light_terms for two shaded points, terms[k] for m[k] and hit[k]: side by
// side where the lights are too few to fill the lanes.
void light_terms_of_two(const SurfaceMaterial *const m[2], const HitRecord *const hit[2], LightTerms *const terms[2]);
// Whether light_terms_and_shadows_of_two serves: two lights, and the four
// lanes of AVX.
bool light_pairs_in_lanes();

// light_terms_of_two where light_pairs_in_lanes(), with the points' shadow
// segments as columns in *shadows, lane 2k + i point k's to light i, in
// place of the terms' to_light.
void light_terms_and_shadows_of_two(const SurfaceMaterial *const m[2], const HitRecord *const hit[2],
                                    LightTerms *const terms[2], SegmentColumns *shadows);

// The scalar form, which the vector form must agree with.
void light_terms_one_by_one(const SurfaceMaterial &m, const HitRecord &hit, LightTerms *terms);
