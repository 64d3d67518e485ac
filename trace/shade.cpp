// SPDX-License-Identifier: MIT
#include "trace/shade.h"

#include <math.h>

#include "trace/hit_search.h"
#include "trace/lane_forms.h"
#include "trace/list_packets.h"
#include "trace/shading_sums.h"

// The colours go out through pointers inside this file: a Vector3f
// returned by value is packed from its floats through the stack, and the
// load that packs it waits for the stores just made.
static void shade_surface_into(const SurfaceMaterial &m, const HitRecord &hit, int16_t depth, Vector3f *colour);

static void cast_ray_into(const RaySegment &segment, int16_t depth, Vector3f *colour)
{
    *colour = BLACK;
    if (depth >= MAX_DEPTH)
        return;
    HitRecord hit;
    const SurfaceMaterial *surface;
    if (nearest_hit(segment, &hit, &surface))
        shade_surface_into(*surface, hit, depth, colour);
}

Vector3f cast_ray(const RaySegment &segment, int16_t depth)
{
    Vector3f colour;
    cast_ray_into(segment, depth, &colour);
    return colour;
}

__attribute__((always_inline)) static inline Vector3f add_lights(Vector3f colour, const SurfaceMaterial &m,
                                                                  const HitRecord &hit)
{
    LightTerms terms;
    light_terms(m, hit, &terms);
    return sum_lights(colour, m, terms, lights_blocked(hit.point, terms.to_light, terms.lit));
}

static Vector3f add_mirror(Vector3f colour, float reflectivity, const HitRecord &hit, int16_t depth)
{
    Vector3f mirrored;
    cast_ray_into(mirror_segment(hit), (int16_t)(depth + 1), &mirrored);
    return add_mirrored(colour, reflectivity, mirrored);
}

static void shade_surface_into(const SurfaceMaterial &m, const HitRecord &hit, int16_t depth, Vector3f *colour)
{
    *colour = add_lights(AMBIENT_COLOR, m, hit);
    if (m.reflectivity > 0.0f)
        *colour = add_mirror(*colour, m.reflectivity, hit, depth);
}

Vector3f shade_surface(const SurfaceMaterial &m, const HitRecord &hit, int16_t depth)
{
    Vector3f colour;
    shade_surface_into(m, hit, depth, &colour);
    return colour;
}

// What one depth leaves for a pixel in cast_rays_by_depth: its lit colour
// and its mirror's share, summed once the depth below is known.
struct ShadedHit {
    Vector3f colour;
    float reflectivity;
};

// add_lights for each hit found, into lit[k], where light_points_in_lanes():
// the light terms of several points side by side, their shadow segments a
// packet as they come out of the lanes.
static void add_lights_together(const SceneObject *const found[], const SurfaceMaterial *const surfaces[],
                                const HitRecord hits[], int count, Vector3f lit[])
{
    int hit_at[NEAREST_AT_ONCE];
    int hit_count = 0;
    for (int k = 0; k < count; ++k) {
        if (found[k])
            hit_at[hit_count++] = k;
    }
    int group = light_points_in_lanes();
    uint32_t lights = (1u << light_table.count) - 1;
    for (int first = 0; first < hit_count; first += group) {
        int points = hit_count - first < group ? hit_count - first : group;
        const SurfaceMaterial *m[MOST_LIGHT_POINTS];
        const HitRecord *hit[MOST_LIGHT_POINTS];
        LightTerms terms[MOST_LIGHT_POINTS];
        LightTerms *into[MOST_LIGHT_POINTS];
        for (int j = 0; j < points; ++j) {
            int k = hit_at[first + j];
            m[j] = surfaces[k];
            hit[j] = &hits[k];
            into[j] = &terms[j];
        }
        LaneSegments shadows;
        light_terms_and_shadows_in_lanes(points, m, hit, into, &shadows);
        int met = packet_blocked_columns(shadows);
        for (int j = 0; j < points; ++j) {
            uint32_t blocked = (uint32_t)(met >> (LANES_PER_POINT * j)) & lights;
            lit[hit_at[first + j]] = sum_lights(AMBIENT_COLOR, *m[j], terms[j], blocked);
        }
    }
}

// cast_ray's colours worked out depth by depth, so that the pixels' mirrors
// at each depth search together as their primary segments do. Each colour
// is summed from the deepest hit up, with the same operations as the
// depth-first walk.
static void cast_rays_by_depth(const RaySegment segments[], int count, Vector3f colours[], const ObjectRun *tile)
{
    ShadedHit shaded[MAX_DEPTH][NEAREST_AT_ONCE];
    static_assert(MAX_DEPTH <= 8, "a byte of depths");
    uint8_t hit_at[NEAREST_AT_ONCE] = {};  // bit d: the pixel's segment at depth d met something
    RaySegment travelling[NEAREST_AT_ONCE];
    int pixel[NEAREST_AT_ONCE];
    for (int i = 0; i < count; ++i) {
        travelling[i] = segments[i];
        pixel[i] = i;
    }
    int n = count;
    for (int16_t depth = 0; depth < MAX_DEPTH && n > 0; ++depth) {
        HitRecord hits[NEAREST_AT_ONCE];
        const SceneObject *found[NEAREST_AT_ONCE];
        const SurfaceMaterial *surfaces[NEAREST_AT_ONCE];
        primary_nearest_hits(travelling, n, depth == 0 ? tile : nullptr, hits, found, surfaces);
        Vector3f lit[NEAREST_AT_ONCE];
        if (light_points_in_lanes()) {
            add_lights_together(found, surfaces, hits, n, lit);
        } else {
            for (int k = 0; k < n; ++k)
                lit[k] = found[k] ? add_lights(AMBIENT_COLOR, *surfaces[k], hits[k]) : BLACK;
        }
        int next = 0;  // the mirrors to follow, in place of the segments done
        for (int k = 0; k < n; ++k) {
            if (!found[k])
                continue;
            const SurfaceMaterial &m = *surfaces[k];
            shaded[depth][pixel[k]] = {lit[k], m.reflectivity};
            hit_at[pixel[k]] |= (uint8_t)(1 << depth);
            if (m.reflectivity > 0.0f && depth + 1 < MAX_DEPTH) {
                travelling[next] = mirror_segment(hits[k]);
                pixel[next++] = pixel[k];
            }
        }
        n = next;
    }
    for (int i = 0; i < count; ++i) {
        Vector3f colour = BLACK;  // what a mirror past the last depth sees
        for (int16_t depth = MAX_DEPTH - 1; depth >= 0; --depth) {
            const ShadedHit &s = shaded[depth][i];
            if (!(hit_at[i] >> depth & 1))
                colour = BLACK;
            else if (s.reflectivity > 0.0f)
                colour = add_mirrored(s.colour, s.reflectivity, colour);
            else
                colour = s.colour;
        }
        colours[i] = colour;
    }
}

void cast_rays(const RaySegment segments[], int count, Vector3f colours[], const ObjectRun *tile)
{
    if (list_packets_serve()) {
        cast_rays_by_depth(segments, count, colours, tile);
        return;
    }
    HitRecord hits[NEAREST_AT_ONCE];
    const SceneObject *found[NEAREST_AT_ONCE];
    const SurfaceMaterial *surfaces[NEAREST_AT_ONCE];
    primary_nearest_hits(segments, count, tile, hits, found, surfaces);
    for (int i = 0; i < count; ++i) {
        colours[i] = BLACK;
        if (found[i])
            shade_surface_into(*surfaces[i], hits[i], 0, &colours[i]);
    }
}
