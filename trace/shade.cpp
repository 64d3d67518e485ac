#include "trace/shade.h"

#include <math.h>

#include "trace/hit_search.h"
#include "trace/light_terms.h"

Vector3f cast_ray(RaySegment segment, int16_t depth)
{
    if (depth >= MAX_DEPTH)
        return BLACK;
    HitRecord hit;
    const SurfaceMaterial *surface;
    const SceneObject *nearest = nearest_hit(segment, &hit, &surface);
    return nearest ? shade_surface(*surface, hit, depth) : BLACK;
}

void cast_rays(const RaySegment segments[], int count, Vector3f colours[])
{
    HitRecord hits[NEAREST_AT_ONCE];
    const SceneObject *found[NEAREST_AT_ONCE];
    const SurfaceMaterial *surfaces[NEAREST_AT_ONCE];
    nearest_hits(segments, count, hits, found, surfaces);
    for (int i = 0; i < count; ++i)
        colours[i] = found[i] ? shade_surface(*surfaces[i], hits[i], 0) : BLACK;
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

static Vector3f add_mirror(Vector3f colour, float reflectivity, const HitRecord &hit, int16_t depth)
{
    Vector3f dir = {stored_float((float)((double)hit.reflect_dir.x * RAY_REACH)),
                    stored_float((float)((double)hit.reflect_dir.y * RAY_REACH)),
                    stored_float((float)((double)hit.reflect_dir.z * RAY_REACH))};
    Vector3f mirrored = cast_ray({hit.point, dir}, (int16_t)(depth + 1));
    return {(float)((double)reflectivity * mirrored.x + colour.x),
            (float)((double)reflectivity * mirrored.y + colour.y),
            (float)((double)reflectivity * mirrored.z + colour.z)};
}

Vector3f shade_surface(const SurfaceMaterial &m, const HitRecord &hit, int16_t depth)
{
    Vector3f colour = add_lights(AMBIENT_COLOR, m, hit);
    if (m.reflectivity > 0.0f)
        colour = add_mirror(colour, m.reflectivity, hit, depth);
    return colour;
}
