// SPDX-License-Identifier: MIT
#include "trace/light_cells.h"

#include <float.h>
#include <math.h>
#include <stdlib.h>

#include "base/checked_alloc.h"

LightBuffers light_buffers;

namespace {

// A segment's points lie this many times farther from the light than
// those of the scene's farthest sphere and the eye at most, for the cells
// to answer for it; longer ones (from far out on a plane) take the full
// search.
const double LONGEST_OVER_SCENE = 4;
// A segment none of whose parts is longer than this share of the longest
// (just below 1 / sqrt(3)) is no longer than the longest.
const double LONGEST_PART = 0.577;

// LONGEST_OVER_SCENE times the farthest that the eye or any sphere's
// surface lies from the light: not finite where some number is not.
double longest_segment(const double light[3])
{
    double eye[3];
    to_doubles(camera.position, eye);
    for (int i = 0; i < 3; ++i)
        eye[i] -= light[i];
    double farthest = sqrt(dot(eye, eye));
    for (const SceneObject *o = first_object(); o; o = o->next) {
        if (o->type != OBJECT_SPHERE)
            continue;
        double d[3];
        to_doubles(o->sphere.center, d);
        for (int i = 0; i < 3; ++i)
            d[i] -= light[i];
        double out = sqrt(dot(d, d)) + fabs((double)o->sphere.radius);
        if (!(out <= farthest))
            farthest = out;  // NaN too
    }
    return LONGEST_OVER_SCENE * farthest;
}

// One light's cells (planes, and whatever is not a sphere, on every one).
void build_light(Vector3f light, const WedgeFace faces[CUBE_FACES], Apex *apex, CellRect rects[],
                 LightCells *cells)
{
    to_doubles(light, apex->at);
    apex->longest = longest_segment(apex->at);
    // NaN or infinite: no segment is answered for.
    cells->longest_part = apex->longest <= DBL_MAX ? apex->longest * LONGEST_PART : -1;
    object_cells(*apex, faces, CUBE_FACES, rects);
    lay_out_runs(LIGHT_CELL_GRID, rects, &cells->runs);
}

// The cells' bounds along a side of a face, for the build's wedges.
double cell_bound(int16_t k)
{
    return -1 + 2.0 * k / CELLS_ACROSS;
}

}  // namespace

void free_light_buffers()
{
    for (int16_t i = 0; i < light_buffers.count; ++i)
        free_runs(&light_buffers.lights[i].runs);
    light_buffers = {};
}

// Face f looks along axis f / 2, the positive way when f is even, its
// columns along the next axis and its rows along the one after.
void build_light_buffers(const RoundingMargins &margins)
{
    free_light_buffers();
    Wedge wedges[CELLS_ACROSS];
    for (int16_t k = 0; k < CELLS_ACROSS; ++k)
        wedges[k] = {slope_plane(cell_bound(k) - margins.angle),
                     slope_plane(cell_bound((int16_t)(k + 1)) + margins.angle)};
    WedgeFace faces[CUBE_FACES] = {};
    for (int f = 0; f < CUBE_FACES; ++f) {
        int axis = f / 2;
        for (int a = 0; a < 3; ++a)
            faces[f].axis[a][(axis + 1 + a) % 3] = a == 2 && f % 2 ? -1 : 1;
        faces[f].wedges[0] = faces[f].wedges[1] = wedges;
        faces[f].counts[0] = faces[f].counts[1] = CELLS_ACROSS;
    }
    Apex apex = {{}, 0, margins};
    long rects_size = (long)count_objects() * CUBE_FACES * (long)sizeof(CellRect);
    CellRect *rects = (CellRect *)checked_alloc_uncleared(rects_size + 1);
    for (int16_t i = 0; i < light_table.count; ++i)
        build_light(light_table.lights[i], faces, &apex, rects, &light_buffers.lights[i]);
    free(rects);
    light_buffers.count = light_table.count;
    light_buffers.built = true;
}
