// SPDX-License-Identifier: MIT
// The lane forms in the two double lanes of SSE2, every x86-64's.
#include "trace/unit_forms.h"

#if defined(__SSE2__)
#include "trace/kernels/lane_kinds.h"
#include "trace/kernels/light_lanes.h"
#include "trace/point_shadows.h"

void light_terms_in_two(const SurfaceMaterial &m, const HitRecord &hit, LightTerms *terms)
{
    lights_in_lanes<TwoLanes>(m, hit, terms);
}

uint32_t point_shadows_in_two(Vector3f point, const Vector3f to_light[], uint32_t wanted)
{
    return point_lights_blocked<TwoLanes>(point, to_light, wanted);
}
#endif
