// SPDX-License-Identifier: MIT
#include "trace/lane_forms.h"

#if defined(__SSE2__)
#include "trace/kernels/cpu_features.h"
#include "trace/unit_forms.h"

namespace {

const int16_t FEW_LIGHTS = 2;  // what one or two lights leave of a packet's lanes

int16_t scalar_primary_rays(const CameraBasis &, int16_t, int16_t, int16_t, float, RaySegment[])
{
    return 0;  // the caller makes them all, one by one
}

}  // namespace

uint32_t batched_lights_blocked(Vector3f point, const Vector3f to_light[], uint32_t wanted)
{
    if (wanted == 0)
        return 0;
    // Two lights or fewer fill no more than two lanes. (With the two lowest
    // bits cleared, rather than a count: without POPCNT that is a call.)
    uint32_t beyond_two = wanted & (wanted - 1);
    beyond_two &= beyond_two - 1;
    return (beyond_two ? lane_forms.many_point_shadows : lane_forms.few_point_shadows)(point, to_light, wanted);
}

int16_t widest_lanes_here()
{
    if (!cpu_has_avx())
        return 2;
    return cpu_has_avx512() ? 8 : 4;
}

// The table for lanes up to `most`.
static LaneForms lane_forms_up_to(int16_t most)
{
    int16_t lanes = widest_lanes_here();
    if (lanes > most)
        lanes = most < 4 ? 2 : most < 8 ? 4 : 8;
    LaneForms f;
    f.widest = lanes;
    bool four = lanes >= 4, eight = lanes >= 8;
    f.packet_lanes = eight ? 8 : four ? 4 : 0;
    f.eight_children = four;
    for (int16_t n = 0; n <= MAX_LIGHTS; ++n) {
        // Two lights or fewer fill no more than two lanes, four no more than
        // four.
        f.light_terms_for[n] = eight && n > 4 ? light_terms_in_eight : four && n > 2 ? light_terms_in_four
                                                                                    : light_terms_in_two;
        f.light_points_for[n] = (int16_t)(four && n >= 1 && n <= FEW_LIGHTS ? f.packet_lanes / LANES_PER_POINT : 0);
    }
    f.points_light_terms = eight ? points_in_eight : four ? points_in_four : nullptr;
    f.few_point_shadows = point_shadows_in_two;
    f.many_point_shadows = four ? point_shadows_in_four : point_shadows_in_two;
    f.packet_nearest = eight ? packet_nearest_in_eight : four ? packet_nearest_in_four : nullptr;
    f.packet_blocked = eight ? packet_blocked_in_eight : four ? packet_blocked_in_four : nullptr;
    f.primary_rays = four ? primary_rays_in_four : scalar_primary_rays;
    f.sah_split = four ? sah_split_in_avx_boxes : sah_split_in_float_lanes;
    return f;
}

void choose_lane_forms(int16_t most)
{
    lane_forms = lane_forms_up_to(most);
}

const int16_t WIDEST_THERE_IS = 8;
LaneForms lane_forms = lane_forms_up_to(WIDEST_THERE_IS);
#endif
