// SPDX-License-Identifier: MIT
// The lane forms this CPU runs, chosen once at start from what it has (as
// Embree picks its kernels): SSE2's two lanes on every x86-64, AVX's four
// and AVX-512F's eight where the CPU and the system have them. Tracing
// code asks the table, never the CPU. Every form answers as the scalar
// code does, to the bit; the table only decides how fast.
//
// Where the vector unit does not round as the scalar code (the x87: DOS,
// 32-bit x86), there is no table: the calls below are the scalar forms.
#pragma once

#include <stdint.h>

#include "scene/scene_model.h"
#include "trace/kernels/lane_segments.h"
#include "trace/kernels/light_terms.h"
#include "trace/list_batches.h"

#if defined(__SSE2__)
// The camera's and the index heuristic's, which include this table.
struct CameraBasis;
struct IndexedObject;
struct SahParts;

struct LaneForms {
    int16_t widest;        // the widest lanes chosen: 2, 4 or 8
    int16_t packet_lanes;  // the segments a packet holds; 0: no packets (no AVX)
    bool eight_children;   // the index's nodes: of eight children (AVX), else four
    // light_terms for a scene of n lights: the narrowest lanes that hold
    // them, or the widest.
    void (*light_terms_for[MAX_LIGHTS + 1])(const SurfaceMaterial &m, const HitRecord &hit, LightTerms *terms);
    // The points whose light terms go side by side in a packet, for a scene
    // of n lights: packet_lanes / LANES_PER_POINT for one or two, else 0.
    int16_t light_points_for[MAX_LIGHTS + 1];
    void (*points_light_terms)(int points, const SurfaceMaterial *const m[], const HitRecord *const hit[],
                               LightTerms *const terms[], LaneSegments *shadows);
    // A small scene's shadow segments from a point: up to two, and more.
    uint32_t (*few_point_shadows)(Vector3f point, const Vector3f to_light[], uint32_t wanted);
    uint32_t (*many_point_shadows)(Vector3f point, const Vector3f to_light[], uint32_t wanted);
    // A small scene's packets.
    void (*packet_nearest)(const RaySegment s[], BatchedNearest nearest[]);
    int (*packet_blocked)(const LaneSegments &columns);
    // A row's camera segments, several at a time; returns how many it made.
    int16_t (*primary_rays)(const CameraBasis &basis, int16_t px, int16_t step, int16_t count, float y,
                            RaySegment segments[]);
    // The heuristic's split of a node's spheres.
    SahParts (*sah_split)(IndexedObject *items, int32_t count);
};

extern LaneForms lane_forms;

// The widest lanes this CPU has: 2, 4 or 8.
int16_t widest_lanes_here();
// Fills the table for lanes up to `most` (tests narrow it to try every
// width; the program keeps what start chose).
void choose_lane_forms(int16_t most);

inline void light_terms(const SurfaceMaterial &m, const HitRecord &hit, LightTerms *terms)
{
    lane_forms.light_terms_for[light_table.count](m, hit, terms);
}

inline int light_points_in_lanes()
{
    return lane_forms.light_points_for[light_table.count];
}

// light_terms for points 0 to points - 1 (at most light_points_in_lanes()),
// terms[k] for m[k] and hit[k], with their shadow segments as columns in
// *shadows, lane LANES_PER_POINT * k + i point k's to light i (an only
// light in both), in place of the terms' to_light.
inline void light_terms_and_shadows_in_lanes(int points, const SurfaceMaterial *const m[],
                                             const HitRecord *const hit[], LightTerms *const terms[],
                                             LaneSegments *shadows)
{
    lane_forms.points_light_terms(points, m, hit, terms, shadows);
}

// Which of the segments from `point` along to_light[i], for the bits i of
// `wanted`, something meets over a small scene's batches: list_any_hit's
// answers, as bits. (Not inline: the point passes through in registers.)
uint32_t batched_lights_blocked(Vector3f point, const Vector3f to_light[], uint32_t wanted);

#else  // the scalar forms

inline void light_terms(const SurfaceMaterial &m, const HitRecord &hit, LightTerms *terms)
{
    light_terms_one_by_one(m, hit, terms);
}

inline int light_points_in_lanes()
{
    return 0;
}

// Never asked for here (light_points_in_lanes() is 0); its answer is
// still the lanes', one point a lane pair.
inline void light_terms_and_shadows_in_lanes(int points, const SurfaceMaterial *const m[],
                                             const HitRecord *const hit[], LightTerms *const terms[],
                                             LaneSegments *shadows)
{
    for (int k = 0; k < points; ++k) {
        light_terms(*m[k], *hit[k], terms[k]);
        for (int i = 0; i < LANES_PER_POINT; ++i)  // an only light in both
            set_column_segment(shadows, LANES_PER_POINT * k + i,
                               {hit[k]->point, terms[k]->to_light[i < light_table.count ? i : 0]});
    }
}

// No batches are built here.
inline uint32_t batched_lights_blocked(Vector3f, const Vector3f[], uint32_t)
{
    return 0;
}
#endif
