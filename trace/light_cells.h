// SPDX-License-Identifier: MIT
// A light buffer for each point light: a cube of directions around the
// light, each face cut into cells, each cell listing (in scene order) the
// objects that may block a shadow segment whose direction, seen from the
// light, falls in it. Bounds are conservative, widened for every rounding
// of the segment and of the sphere test, so a segment's cell holds every
// object its full search could find blocking it. Objects that hold the
// light (or nearly), and planes, are on every cell.
#pragma once

#include <math.h>
#include <stdint.h>

#include "base/vector.h"
#include "scene/scene_model.h"
#include "trace/object_runs.h"
#include "trace/wedges.h"

const int16_t CELLS_ACROSS = 16;  // a cube face's cells along each side
const int16_t CUBE_FACES = 6;

// As the screen's, and for the far end of a segment, which rounding puts
// off the light by about 2^-24 of its length.
constexpr RoundingMargins LIGHT_MARGINS = {0x1p-18, 0x1p-46, 0x1p-16, 0x1p-20};

// Six faces of CELLS_ACROSS by CELLS_ACROSS; face f looks along axis f / 2,
// the positive way when f is even, its columns along the next axis and
// its rows along the one after.
constexpr CellGrid LIGHT_CELL_GRID = {CUBE_FACES, CELLS_ACROSS, CELLS_ACROSS};

struct LightCells {
    double longest_part;  // of a segment's largest part, for the cells to answer for it
    RunTable runs;
};

struct LightBuffers {
    LightCells lights[MAX_LIGHTS];
    int16_t count;
    bool built;
};

extern LightBuffers light_buffers;

// For the lights and objects as they are now; frees what an earlier build
// made.
void build_light_buffers(const RoundingMargins &margins = LIGHT_MARGINS);
void free_light_buffers();

// Added to a double of magnitude below 2^51, leaves its nearest integer in
// the low bits of the sum's.
const double ROUNDING_SHIFT = 0x1.8p52;

// The cell along one side of a face of a slope in [-1, 1]: the floor of
// x = (slope + 1) * 8, save that an x on a cell's bound may go to the cell
// below it (the build's margins put what lies near a bound on both). As
// the integer nearest x - 1/2, rounded by an addition: a truncation takes
// the x87 two changes of its control word.
inline int32_t cell_along(double slope)
{
    double shifted = (slope + 1) * (CELLS_ACROSS / 2) - 0.5 + ROUNDING_SHIFT;
    int32_t k = (int32_t)(uint32_t)__builtin_bit_cast(uint64_t, shifted);
    return k < CELLS_ACROSS ? k : CELLS_ACROSS - 1;
}

// The cell of the shadow segment to light `light` along to_light (the
// segment's direction: from its origin to the light), or null where the
// buffers are not built or do not answer for so long a segment. Seen from
// the light the segment runs along -to_light: the face of its largest
// part, and the cell of the others' slopes over it. Inline: it runs for
// every shadow segment.
__attribute__((always_inline)) inline const ObjectRun *light_cell_of(int16_t light, Vector3f to_light, ObjectRun *cell)
{
    if (!light_buffers.built)
        return nullptr;
    const LightCells &cells = light_buffers.lights[light];
    const float d[3] = {to_light.x, to_light.y, to_light.z};
    const uint32_t m[3] = {magnitude_bits(d[0]), magnitude_bits(d[1]), magnitude_bits(d[2])};
    int axis = m[0] >= m[1] ? (m[0] >= m[2] ? 0 : 2) : (m[1] >= m[2] ? 1 : 2);
    double ahead = fabs((double)d[axis]);
    if (m[axis] == 0 || !(ahead <= cells.longest_part))
        return nullptr;  // NaN too
    int32_t column = cell_along(-(double)d[(axis + 1) % 3] / ahead);
    int32_t row = cell_along(-(double)d[(axis + 2) % 3] / ahead);
    // The way the light sees it, -to_light: its sign bit clear is d > 0 here.
    int f = 2 * axis + (__builtin_bit_cast(uint32_t, d[axis]) >> 31 == 0);
    *cell = run_of(cells.runs, ((int32_t)f * CELLS_ACROSS + row) * CELLS_ACROSS + column);
    return cell;
}
