#include "trace/shade.h"

#include <math.h>

#include "trace/hit_search.h"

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

static bool finite(float v)
{
    return (double)v - v == 0.0;  // NaN for infinities and NaN
}

static Vector3f add_lights(Vector3f colour, const SurfaceMaterial &m, const HitRecord &hit)
{
    // With finite colours a light whose diffuse and specular factors are
    // both 0 adds exactly nothing, blocked or not: it needs no shadow test.
    bool finite_color = finite(m.color.x) && finite(m.color.y) && finite(m.color.z);
    BatchOrigin from;  // every shadow segment starts at the hit point
    from.ready = false;
    for (int16_t i = 0; i < light_table.count; ++i) {
        Vector3f to_light = vec_sub(light_table.lights[i], hit.point);
        // A light on the shaded point has no direction and lights nothing.
        float length = vec_length(to_light);
        if (length == 0.0f)
            continue;
        Vector3f l = vec_div(to_light, length);

        float diffuse = (float)vec_dot(hit.normal, l);
        if (!(diffuse > 0.0f))
            diffuse = 0.0f;
        double base = 0.0;
        if (m.spec_power > 0.0f) {
            base = vec_dot(hit.reflect_dir, l);  // goes to pow unrounded
            if (!(base > 0.0))
                base = 0.0;
        }
        // Without a base the highlight is pow(0, power) = 0.
        if (diffuse == 0.0f && base == 0.0 && finite_color)
            continue;
        if (light_blocked(&from, {hit.point, to_light}, i))
            continue;
        // pow(+0, power) is +0 for every power above 0: no call needed.
        float specular = m.spec_power > 0.0f && base > 0.0 ? (float)pow(base, (double)m.spec_power) : 0.0f;
        colour = add_light(colour, m.color, diffuse, specular);
    }
    return colour;
}

static Vector3f add_mirror(Vector3f colour, float reflectivity, const HitRecord &hit, int16_t depth)
{
    Vector3f dir = {(float)((double)hit.reflect_dir.x * RAY_REACH),
                    (float)((double)hit.reflect_dir.y * RAY_REACH),
                    (float)((double)hit.reflect_dir.z * RAY_REACH)};
    Vector3f mirrored = cast_ray({hit.point, dir}, (int16_t)(depth + 1));
    return {(float)((double)reflectivity * mirrored.x + colour.x),
            (float)((double)reflectivity * mirrored.y + colour.y),
            (float)((double)reflectivity * mirrored.z + colour.z)};
}

Vector3f shade_hit(const SceneObject &object, const HitRecord &hit, int16_t depth)
{
    const SurfaceMaterial &m = object.material;
    Vector3f colour = add_lights(AMBIENT_COLOR, m, hit);
    if (m.reflectivity > 0.0f)
        colour = add_mirror(colour, m.reflectivity, hit, depth);
    return colour;
}
