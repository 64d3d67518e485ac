#include "trace/shade.h"

#include <math.h>

#include "trace/hit_search.h"
#include "trace/light_terms.h"

Vector3f cast_ray(RaySegment segment, int16_t depth)
{
    if (depth >= MAX_DEPTH)
        return BLACK;
    HitRecord hit;
    const SceneObject *nearest = nearest_hit(segment, &hit);
    return nearest ? shade_hit(*nearest, hit, depth) : BLACK;
}

// sum += surface * diffuse + specular, per channel.
static Vector3f add_light(Vector3f sum, Vector3f surface, float diffuse, float specular)
{
    return {(float)(((double)surface.x * diffuse + specular) + sum.x),
            (float)(((double)surface.y * diffuse + specular) + sum.y),
            (float)(((double)surface.z * diffuse + specular) + sum.z)};
}

static Vector3f add_lights(Vector3f colour, const SurfaceMaterial &m, const HitRecord &hit)
{
    LightTerms terms;
    light_terms(m, hit, &terms);
    uint32_t blocked = lights_blocked(hit.point, terms.to_light, terms.lit);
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

// The mirror's segment from the hit, and what it sees added to the colour.
static RaySegment mirror_segment(const HitRecord &hit)
{
    Vector3f dir = {stored_float((float)((double)hit.reflect_dir.x * RAY_REACH)),
                    stored_float((float)((double)hit.reflect_dir.y * RAY_REACH)),
                    stored_float((float)((double)hit.reflect_dir.z * RAY_REACH))};
    return {hit.point, dir};
}

static Vector3f add_mirrored(Vector3f colour, float reflectivity, Vector3f mirrored)
{
    return {(float)((double)reflectivity * mirrored.x + colour.x),
            (float)((double)reflectivity * mirrored.y + colour.y),
            (float)((double)reflectivity * mirrored.z + colour.z)};
}

Vector3f shade_hit(const SceneObject &object, const HitRecord &hit, int16_t depth)
{
    const SurfaceMaterial &m = object.material;
    Vector3f colour = add_lights(AMBIENT_COLOR, m, hit);
    if (m.reflectivity > 0.0f)
        colour = add_mirrored(colour, m.reflectivity, cast_ray(mirror_segment(hit), (int16_t)(depth + 1)));
    return colour;
}

void cast_rays(const RaySegment segments[], int count, int16_t depth, Vector3f colours[])
{
    if (depth >= MAX_DEPTH) {
        for (int i = 0; i < count; ++i)
            colours[i] = BLACK;
        return;
    }
    HitRecord hits[NEAREST_AT_ONCE];
    const SceneObject *found[NEAREST_AT_ONCE];
    nearest_hits(segments, count, hits, found);
    // shade_hit for each, the mirrors' segments cast together.
    RaySegment mirrors[NEAREST_AT_ONCE];
    int mirrored_by[NEAREST_AT_ONCE];
    int mirror_count = 0;
    for (int i = 0; i < count; ++i) {
        if (!found[i]) {
            colours[i] = BLACK;
            continue;
        }
        colours[i] = add_lights(AMBIENT_COLOR, found[i]->material, hits[i]);
        if (found[i]->material.reflectivity > 0.0f) {
            mirrors[mirror_count] = mirror_segment(hits[i]);
            mirrored_by[mirror_count++] = i;
        }
    }
    if (mirror_count == 0)
        return;
    Vector3f seen[NEAREST_AT_ONCE];
    cast_rays(mirrors, mirror_count, (int16_t)(depth + 1), seen);
    for (int k = 0; k < mirror_count; ++k) {
        int i = mirrored_by[k];
        colours[i] = add_mirrored(colours[i], found[i]->material.reflectivity, seen[k]);
    }
}
