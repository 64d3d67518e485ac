// SPDX-License-Identifier: MIT
#include "trace/wedges.h"

#include <float.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>

#include "base/checked_alloc.h"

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

// The rects of `count` objects from `first` on (fewer where the list ends).
static void cells_along(const SceneObject *first, int32_t count, const Apex &apex, const WedgeFace faces[],
                        int16_t face_count, CellRect rects[])
{
    for (const SceneObject *o = first; o && count > 0; o = o->next, rects += face_count, --count) {
        if (o->type == OBJECT_SPHERE) {
            sphere_cells(o->sphere, apex, faces, face_count, rects);
            continue;
        }
        for (int16_t f = 0; f < face_count; ++f)
            rects[f] = whole_face(faces[f]);
    }
}

// Objects a thread takes at a time, and the fewest worth the threads' wake:
// a sphere's rects take about a tenth of a microsecond a face.
const int32_t CELLS_CHUNK = 512;
const int32_t FEWEST_SHARED = 4 * CELLS_CHUNK;

struct SharedCells {
    const Apex *apex;
    const WedgeFace *faces;
    int16_t face_count;
    CellRect *rects;
    const SceneObject **chunk_firsts;
    int32_t chunks;
    int32_t next;  // the next chunk nobody has taken
};

static void take_chunks(void *context, int16_t)
{
    SharedCells &shared = *(SharedCells *)context;
    for (;;) {
        int32_t k = take_next(&shared.next);
        if (k >= shared.chunks)
            return;
        cells_along(shared.chunk_firsts[k], CELLS_CHUNK, *shared.apex, shared.faces, shared.face_count,
                    shared.rects + (size_t)k * CELLS_CHUNK * shared.face_count);
    }
}

void object_cells(const Apex &apex, const WedgeFace faces[], int16_t face_count, CellRect rects[],
                  const BuildThreads *threads)
{
    int32_t count = BUILDS_ARE_SHARED && threads && threads->count > 1 ? count_objects() : 0;
    if (count < FEWEST_SHARED) {
        cells_along(first_object(), INT32_MAX, apex, faces, face_count, rects);
        return;
    }
    int32_t chunks = (count + CELLS_CHUNK - 1) / CELLS_CHUNK;
    const SceneObject **firsts = (const SceneObject **)checked_alloc_uncleared((long)chunks * (long)sizeof *firsts);
    int32_t i = 0;
    for (const SceneObject *o = first_object(); o; o = o->next, ++i) {
        if (i % CELLS_CHUNK == 0)
            firsts[i / CELLS_CHUNK] = o;
    }
    SharedCells shared = {&apex, faces, face_count, rects, firsts, chunks, 0};
    threads->start(take_chunks, &shared);
    take_chunks(&shared, 0);
    threads->join();
    free(firsts);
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
