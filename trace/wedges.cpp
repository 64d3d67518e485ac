// SPDX-License-Identifier: MIT
#include "trace/wedges.h"

#include <float.h>
#include <math.h>

SlopePlane slope_plane(double slope)
{
    return {slope, 1 / sqrt(1 + slope * slope)};
}

// The run of wedges, first to last, that a ball of radius `reach`
// `sideways` and `ahead` of the apex may meet (none: first > last).
static void wedges_met(const Wedge wedges[], int16_t count, double sideways, double ahead, double reach,
                       int16_t *first, int16_t *last)
{
    *first = count;
    *last = -1;
    for (int16_t k = 0; k < count; ++k) {
        const Wedge &w = wedges[k];
        if ((sideways - w.low.slope * ahead) * w.low.scale >= -reach &&
            (sideways - w.high.slope * ahead) * w.high.scale <= reach) {
            if (*first > k)
                *first = k;
            *last = k;
        }
    }
}

// How far from its centre a sphere may be met, rounding included: r
// widened by the margins, for segments from origins at most `farthest`
// from the centre and of at most `largest` from the coordinates' origin.
static double rounded_reach(double radius, double farthest, double largest, const double centre[3],
                            const RoundingMargins &margins)
{
    double radius_squared = radius * radius;
    double widened = radius_squared * (1 + margins.radius_share) + margins.radius_share * farthest * farthest +
                     margins.origin_share * (dot(centre, centre) + largest * largest + radius_squared);
    return sqrt(widened);
}

// Every column and row of a face.
static CellRect whole_face(const WedgeFace &face)
{
    return {{0, 0}, {(int16_t)(face.counts[0] - 1), (int16_t)(face.counts[1] - 1)}};
}

void sphere_cells(const SphereGeometry &s, const Apex &apex, const WedgeFace faces[], int16_t face_count,
                  CellRect rects[])
{
    double c[3], d[3];
    to_doubles(s.center, c);
    for (int i = 0; i < 3; ++i)
        d[i] = c[i] - apex.at[i];
    double distance = sqrt(dot(d, d));
    const RoundingMargins &m = apex.margins;
    double rounded =
        rounded_reach(s.radius, apex.longest + distance, sqrt(dot(apex.at, apex.at)) + apex.longest, c, m);
    double reach = rounded + m.end_share * apex.longest + m.angle * (distance + rounded);
    bool holds = !(distance > reach && reach <= DBL_MAX);  // or not finite
    for (int16_t f = 0; f < face_count; ++f) {
        const WedgeFace &face = faces[f];
        CellRect &r = rects[f];
        r = whole_face(face);
        if (holds)
            continue;
        double ahead = dot(d, face.axis[2]);
        if (ahead < -reach) {
            r = NO_CELLS;  // wholly behind the face
            continue;
        }
        for (int a = 0; a < 2; ++a)
            wedges_met(face.wedges[a], face.counts[a], dot(d, face.axis[a]), ahead, reach, &r.first[a], &r.last[a]);
    }
}

void object_cells(const Apex &apex, const WedgeFace faces[], int16_t face_count, CellRect rects[])
{
    for (const SceneObject *o = first_object(); o; o = o->next, rects += face_count) {
        if (o->type == OBJECT_SPHERE) {
            sphere_cells(o->sphere, apex, faces, face_count, rects);
            continue;
        }
        for (int16_t f = 0; f < face_count; ++f)
            rects[f] = whole_face(faces[f]);
    }
}

void to_doubles(Vector3f v, double out[3])
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

double dot(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
