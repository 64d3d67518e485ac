// SPDX-License-Identifier: MIT
// The entry points each instruction set's unit compiles from the lane
// templates: sse2_forms.cpp (two lanes), avx_forms.cpp (four) and
// avx512_forms.cpp (eight). Only the table of lane forms (lane_forms.cpp)
// calls them by name; each runs only where its instruction set is there.
#pragma once

#if defined(__SSE2__)
#include <stdint.h>

#include "trace/kernels/lane_segments.h"
#include "trace/kernels/light_terms.h"
#include "trace/list_batches.h"

struct CameraBasis;
struct IndexedObject;
struct SahParts;

// light_terms, the lights in the lanes.
void light_terms_in_two(const SurfaceMaterial &m, const HitRecord &hit, LightTerms *terms);
void light_terms_in_four(const SurfaceMaterial &m, const HitRecord &hit, LightTerms *terms);
void light_terms_in_eight(const SurfaceMaterial &m, const HitRecord &hit, LightTerms *terms);

// A small scene's shadow segments from one point, the lights in the lanes.
uint32_t point_shadows_in_two(Vector3f point, const Vector3f to_light[], uint32_t wanted);
uint32_t point_shadows_in_four(Vector3f point, const Vector3f to_light[], uint32_t wanted);

// A small scene's nearest hits for a packet of segments, a lane each.
void packet_nearest_in_four(const RaySegment s[], BatchedNearest nearest[]);
void packet_nearest_in_eight(const RaySegment s[], BatchedNearest nearest[]);

// Which of the segments of `columns` anything meets, as lane bits.
int packet_blocked_in_four(const LaneSegments &columns);
int packet_blocked_in_eight(const LaneSegments &columns);

// The light terms of up to two (four) points with one or two lights, side
// by side, their shadow segments in *shadows.
void points_in_four(int points, const SurfaceMaterial *const m[], const HitRecord *const hit[],
                    LightTerms *const terms[], LaneSegments *shadows);
void points_in_eight(int points, const SurfaceMaterial *const m[], const HitRecord *const hit[],
                     LightTerms *const terms[], LaneSegments *shadows);

// The heuristic's split of a node's spheres (index/index_sah.cpp), in its
// two forms, which split alike, bit for bit: in boxes of two float lanes,
// and in AVX's registers of eight floats (index/index_sah_avx.cpp).
SahParts sah_split_in_float_lanes(IndexedObject *items, int32_t count);
SahParts sah_split_in_avx_boxes(IndexedObject *items, int32_t count);

// A row's camera segments four at a time (camera.cpp); returns how many.
int16_t primary_rays_in_four(const CameraBasis &basis, int16_t px, int16_t step, int16_t count, float y,
                             RaySegment segments[]);
#endif
