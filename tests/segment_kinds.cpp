// SPDX-License-Identifier: MIT
#include "segment_kinds.h"

#include <math.h>
#include <stdio.h>

const World WORLDS[WORLD_COUNT] = {
    {1, 0},        // ordinary
    {1, 1e5},      // far from the origin: large coordinates, small spheres
    {1e3, -3e6},   // large throughout
    {1e-4, 0},     // tiny
    {1e-3, 12.5},  // tiny things far from the origin
};

SphereGeometry random_sphere(std::mt19937 &random, const World &w, int i)
{
    std::uniform_real_distribution<double> place(-50, 50);
    std::uniform_real_distribution<double> size_exponent(-3, 1);
    double x = place(random), y = place(random), z = place(random);
    double r = pow(10.0, size_exponent(random));
    if (i % 5 == 4)
        r = -r;  // negative radii are spheres too
    if (i % 23 == 11)
        r = 0;  // and a radius of 0 is never met
    return {{(float)(x * w.scale + w.offset), (float)(y * w.scale + w.offset), (float)(z * w.scale + w.offset)},
            (float)(r * w.scale)};
}

std::string white_sphere_line(const SphereGeometry &s)
{
    char line[200];
    snprintf(line, sizeof line, "s %.9g %.9g %.9g %.9g 1 1 1 0 0\n", s.center.x, s.center.y, s.center.z, s.radius);
    return line;
}

Vector3f random_unit(std::mt19937 &random)
{
    std::normal_distribution<double> n(0, 1);
    double x = n(random), y = n(random), z = n(random);
    double len = sqrt(x * x + y * y + z * z);
    return {(float)(x / len), (float)(y / len), (float)(z / len)};
}

RaySegment random_segment(std::mt19937 &random, const World &w, const SpherePicker &some_sphere)
{
    std::uniform_real_distribution<double> place(-70, 70);
    std::uniform_real_distribution<double> unit(0, 1);
    auto world = [&](double v) { return (float)(v * w.scale + w.offset); };
    Vector3f dir = random_unit(random);
    double reach = pow(10.0, 4 * unit(random) - 1) * w.scale;  // 0.1 to 1000
    RaySegment s = {{world(place(random)), world(place(random)), world(place(random))},
                    {(float)(dir.x * reach), (float)(dir.y * reach), (float)(dir.z * reach)}};
    const SphereGeometry &sphere = some_sphere();
    Vector3f n = random_unit(random);
    double r = sphere.radius;
    switch (random() % 8) {
    case 0:  // anywhere
        break;
    case 6: {  // along an axis or in an axis plane: zero or next to zero components
        const float NEARLY_ZERO[] = {0, -0.0f, 1e-30f, -1e-25f, 0x1p-70f, -0x1p-71f, 0x1p-69f, 1e-40f};
        auto flatten = [&](float *v) { *v = NEARLY_ZERO[random() % 8]; };
        if (random() % 2)
            flatten(&s.dir.x);
        if (random() % 2)
            flatten(&s.dir.y);
        if (random() % 3 == 0)
            flatten(&s.dir.z);
        break;
    }
    case 1:  // from the surface, any way, tangents included
        s.origin = {(float)(sphere.center.x + n.x * r), (float)(sphere.center.y + n.y * r),
                    (float)(sphere.center.z + n.z * r)};
        if (random() % 2) {
            Vector3f t = vec_cross(n, random_unit(random));
            s.dir = {(float)(t.x * reach), (float)(t.y * reach), (float)(t.z * reach)};
        }
        break;
    case 2:  // from inside
        s.origin = {(float)(sphere.center.x + n.x * r * unit(random)),
                    (float)(sphere.center.y + n.y * r * unit(random)),
                    (float)(sphere.center.z + n.z * r * unit(random))};
        break;
    case 3: {  // grazing: aimed at a point just off the surface
        double off = r * (1 + (unit(random) - 0.5) * 1e-5);
        Vector3f aim = {(float)(sphere.center.x + n.x * off), (float)(sphere.center.y + n.y * off),
                        (float)(sphere.center.z + n.z * off)};
        s.dir = {(float)((double)aim.x - s.origin.x), (float)((double)aim.y - s.origin.y),
                 (float)((double)aim.z - s.origin.z)};
        if (random() % 2) {  // and on past it
            s.dir = {s.dir.x * 3, s.dir.y * 3, s.dir.z * 3};
        }
        break;
    }
    case 4: {  // ending right at the surface, as a shadow segment to a light there
        Vector3f end = {(float)(sphere.center.x + n.x * r), (float)(sphere.center.y + n.y * r),
                        (float)(sphere.center.z + n.z * r)};
        s.dir = vec_sub(end, s.origin);
        break;
    }
    case 7: {  // grazing where the sphere touches its box: off its pole on one axis
        int axis = (int)(random() % 3);
        double pole = (random() % 2 ? 1 : -1) * fabs(r);
        double off = pole + (unit(random) - 0.5) * 2e-3 * (70 * w.scale);
        Vector3f aim = sphere.center;
        float *along = axis == 0 ? &aim.x : axis == 1 ? &aim.y : &aim.z;
        *along = (float)(*along + off);
        s.dir = {(float)((double)aim.x - s.origin.x), (float)((double)aim.y - s.origin.y),
                 (float)((double)aim.z - s.origin.z)};
        float *flat = axis == 0 ? &s.dir.x : axis == 1 ? &s.dir.y : &s.dir.z;
        *flat = 0;  // and parallel to that face of the box
        s.origin = {(float)((double)aim.x - s.dir.x), (float)((double)aim.y - s.dir.y),
                    (float)((double)aim.z - s.dir.z)};
        s.dir = {s.dir.x * 2, s.dir.y * 2, s.dir.z * 2};
        break;
    }
    default:  // from one sphere's surface to another's
        s.origin = {(float)(sphere.center.x + n.x * r), (float)(sphere.center.y + n.y * r),
                    (float)(sphere.center.z + n.z * r)};
        const SphereGeometry &other = some_sphere();
        s.dir = vec_sub(other.center, s.origin);
        break;
    }
    return s;
}
