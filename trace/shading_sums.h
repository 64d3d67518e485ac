// SPDX-License-Identifier: MIT
// The sums that make a hit's colour, as shade.cpp makes it: each light that
// nothing blocks added to the colour, and what the mirror sees. Also for
// the Embree yardstick (bench/embree_whitted.cpp), which must shade as
// lumo16 does to the bit. Static: each caller keeps its own inlined copy,
// as when they lay in shade.cpp alone.
#pragma once

#include <math.h>
#include <stdint.h>

#include "scene/scene_model.h"
#include "trace/hit_record.h"
#include "trace/kernels/light_terms.h"

// sum += surface * diffuse + specular, per channel.
static inline Vector3f add_light(Vector3f sum, Vector3f surface, float diffuse, float specular)
{
    return {(float)(((double)surface.x * diffuse + specular) + sum.x),
            (float)(((double)surface.y * diffuse + specular) + sum.y),
            (float)(((double)surface.z * diffuse + specular) + sum.z)};
}

// colour with what each light of `terms` adds that is not blocked (bit i
// of `blocked` for light i). Inline where it is used: it runs per hit.
__attribute__((always_inline)) static inline Vector3f sum_lights(Vector3f colour, const SurfaceMaterial &m,
                                                                  const LightTerms &terms, uint32_t blocked)
{
    for (int16_t i = 0; i < light_table.count; ++i) {
        if (!(terms.lit >> i & 1) || (blocked >> i & 1))
            continue;
        double base = terms.base[i];
        // pow(+0, power) is +0 for every power above 0: no call needed.
        float specular = m.spec_power > 0.0f && base > 0.0 ? (float)pow(base, (double)m.spec_power) : 0.0f;
        colour = add_light(colour, m.color, terms.diffuse[i], specular);
    }
    return colour;
}

// The segment along which a hit's mirror sees.
static inline RaySegment mirror_segment(const HitRecord &hit)
{
    Vector3f dir = {stored_float((float)((double)hit.reflect_dir.x * RAY_REACH)),
                    stored_float((float)((double)hit.reflect_dir.y * RAY_REACH)),
                    stored_float((float)((double)hit.reflect_dir.z * RAY_REACH))};
    return {hit.point, dir};
}

// colour + reflectivity * mirrored, per channel.
static inline Vector3f add_mirrored(Vector3f colour, float reflectivity, Vector3f mirrored)
{
    return {(float)((double)reflectivity * mirrored.x + colour.x),
            (float)((double)reflectivity * mirrored.y + colour.y),
            (float)((double)reflectivity * mirrored.z + colour.z)};
}
