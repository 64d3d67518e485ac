// SPDX-License-Identifier: MIT
#include "trace/screen_tiles.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "base/checked_alloc.h"
#include "base/frame.h"
#include "trace/hit_record.h"

ScreenTiles screen_tiles;

namespace {

// The camera's axes (right, up, forward) made unit, in doubles, and the
// lengths of the float axes the rays are made of: a ray's direction has
// about qx * length[0], qy * length[1] and qz * length[2] along them.
struct ViewFrame {
    double axis[3][3];
    double length[3];
};

// A basis this far from upright is left to the full search: the frame's
// errors grow as its sideways axes shrink.
const double SHORTEST_SIDEWAYS_AXIS = 0x1p-6;

bool view_frame(const CameraBasis &basis, ViewFrame *frame)
{
    const Vector3f axes[3] = {basis.right, basis.up, basis.forward};
    for (int a = 0; a < 3; ++a) {
        double *unit = frame->axis[a];
        to_doubles(axes[a], unit);
        double length = sqrt(dot(unit, unit));
        if (!(length >= SHORTEST_SIDEWAYS_AXIS && length < 2))
            return false;  // NaN too
        for (int i = 0; i < 3; ++i)
            unit[i] /= length;
        frame->length[a] = length;
    }
    return true;
}

// The slope (sideways over forward) of the rays through one pixel column
// (axis 0) or row (axis 1): what the camera makes of the pixel's
// image-plane coordinate, times RAY_REACH and stored.
double slope_of(int16_t pixel, int axis, const ViewFrame &frame)
{
    Vector3f point = axis == 0 ? image_plane_point(pixel, 0) : image_plane_point(0, pixel);
    float scaled = stored_float((float)((double)(axis == 0 ? point.x : point.y) * RAY_REACH));
    float ahead = (float)((double)IMAGE_PLANE_DISTANCE * RAY_REACH);
    return (double)scaled * frame.length[axis] / ((double)ahead * frame.length[2]);
}

// Tiles of `size` pixels across a side of `pixels`: columns (axis 0) or
// rows (axis 1, whose slopes fall as rows go down). The rays of a tile
// column's or row's pixels lie between the planes of its first and last.
void tile_wedges(int16_t count, int16_t size, int16_t pixels, int axis, const ViewFrame &frame, Wedge wedges[])
{
    for (int16_t k = 0; k < count; ++k) {
        int16_t first = (int16_t)(k * size);
        int16_t last = (int16_t)(first + size - 1 < pixels ? first + size - 1 : pixels - 1);
        double a = slope_of(first, axis, frame), b = slope_of(last, axis, frame);
        wedges[k] = {slope_plane(a < b ? a : b), slope_plane(a < b ? b : a)};
    }
}

}  // namespace

void free_screen_tiles()
{
    free_runs(&screen_tiles.runs);
    screen_tiles = {};
}

void build_screen_tiles(const RoundingMargins &margins, const BuildThreads *threads)
{
    free_screen_tiles();
    ViewFrame frame;
    if (!view_frame(camera_basis(camera.position, camera.target), &frame))
        return;
    CellGrid &grid = screen_tiles.grid;
    grid = {1, (int16_t)((xres + TILE_WIDTH - 1) / TILE_WIDTH), (int16_t)((yres + TILE_HEIGHT - 1) / TILE_HEIGHT)};
    WedgeFace face = {{}, {}, {grid.columns, grid.rows}};
    memcpy(face.axis, frame.axis, sizeof face.axis);
    const int16_t sizes[2] = {TILE_WIDTH, TILE_HEIGHT}, sides[2] = {xres, yres};
    Wedge *wedges[2];
    for (int a = 0; a < 2; ++a) {
        face.wedges[a] = wedges[a] = (Wedge *)checked_alloc((long)face.counts[a] * (long)sizeof(Wedge));
        tile_wedges(face.counts[a], sizes[a], sides[a], a, frame, wedges[a]);
    }
    Apex eye = {{}, 0, margins};  // primary segments start at the eye itself
    to_doubles(camera.position, eye.at);
    CellRect *rects = (CellRect *)checked_alloc_uncleared((long)count_objects() * (long)sizeof(CellRect) + 1);
    object_cells(eye, &face, 1, rects, threads);
    lay_out_runs(grid, rects, &screen_tiles.runs);
    free(rects);
    free(wedges[0]);
    free(wedges[1]);
    screen_tiles.built = true;
}

const ObjectRun *screen_tile_of(int16_t first_x, int16_t last_x, int16_t py, ObjectRun *tile)
{
    if (!screen_tiles.built || first_x / TILE_WIDTH != last_x / TILE_WIDTH)
        return nullptr;
    *tile = run_of(screen_tiles.runs, (int32_t)(py / TILE_HEIGHT) * screen_tiles.grid.columns + first_x / TILE_WIDTH);
    return tile;
}
