// SPDX-License-Identifier: MIT
#include "trace/screen_tiles.h"

#include <float.h>
#include <math.h>
#include <stdlib.h>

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

// The plane through the eye and the rays of one pixel column (or row),
// as the slope of its trace in the frame's plane across it, and the
// scale that makes (sideways - slope * ahead) a distance from it.
struct SlopePlane {
    double slope, scale;
};

SlopePlane slope_plane(int16_t pixel, int axis, const ViewFrame &frame)
{
    double slope = slope_of(pixel, axis, frame);
    return {slope, 1 / sqrt(1 + slope * slope)};
}

// The rays of a tile column's or row's pixels lie between the planes of
// its first and last pixels: in the wedge on the eye's forward side.
struct TileWedge {
    SlopePlane first, last;
};

// Tiles of `size` pixels across a side of `pixels`: columns (axis 0) or
// rows (axis 1).
void tile_wedges(int16_t count, int16_t size, int16_t pixels, int axis, const ViewFrame &frame, TileWedge wedges[])
{
    for (int16_t k = 0; k < count; ++k) {
        int16_t first = (int16_t)(k * size);
        int16_t last = (int16_t)(first + size - 1 < pixels ? first + size - 1 : pixels - 1);
        wedges[k] = {slope_plane(first, axis, frame), slope_plane(last, axis, frame)};
    }
}

// Whether a ball of radius `reach` at `sideways` and `ahead` reaches the
// forward side of both of a wedge's planes (image x grows with columns,
// image y falls with rows): every ray of the wedge's pixels that meets it
// does. Each plane on its own: a ball near the eye may pass both and miss
// the wedge, which costs a test, not a hit.
bool meets_wedge(const TileWedge &w, int axis, double sideways, double ahead, double reach)
{
    const SlopePlane &low = axis == 0 ? w.first : w.last, &high = axis == 0 ? w.last : w.first;
    return (sideways - low.slope * ahead) * low.scale >= -reach &&
           (sideways - high.slope * ahead) * high.scale <= reach;
}

// The tiles a sphere may cover: columns and rows from first to last; none
// where first > last.
struct TileRect {
    int16_t first[2];  // column, row
    int16_t last[2];
};

struct TileBuild {
    ViewFrame frame;
    double eye[3];
    TileWedge *wedges[2];  // columns, rows
    int16_t counts[2];
    TileMargins margins;
};

TileRect every_tile(const TileBuild &build)
{
    return {{0, 0}, {(int16_t)(build.counts[0] - 1), (int16_t)(build.counts[1] - 1)}};
}

TileRect sphere_rect(const SphereGeometry &s, const TileBuild &build)
{
    double c[3], d[3];
    to_doubles(s.center, c);
    for (int i = 0; i < 3; ++i)
        d[i] = c[i] - build.eye[i];
    double distance_squared = dot(d, d);
    double radius_squared = (double)s.radius * s.radius;
    const TileMargins &m = build.margins;
    double reach = sqrt(radius_squared * (1 + m.radius_share) + m.radius_share * distance_squared +
                        m.origin_share * (dot(c, c) + dot(build.eye, build.eye) + radius_squared)) +
                   m.angle * sqrt(distance_squared);
    if (!(distance_squared <= DBL_MAX && reach <= DBL_MAX))
        return every_tile(build);  // NaN too
    double ahead = dot(d, build.frame.axis[2]);
    TileRect rect = {{0, 0}, {-1, -1}};
    if (ahead < -reach)
        return rect;  // wholly behind the eye
    for (int a = 0; a < 2; ++a) {
        double sideways = dot(d, build.frame.axis[a]);
        rect.first[a] = build.counts[a];
        for (int16_t k = 0; k < build.counts[a]; ++k) {
            if (meets_wedge(build.wedges[a][k], a, sideways, ahead, reach)) {
                if (rect.first[a] > k)
                    rect.first[a] = k;
                rect.last[a] = k;
            }
        }
    }
    return rect;
}

int32_t tile_index(int16_t column, int16_t row)
{
    return (int32_t)row * screen_tiles.columns + column;
}

// Every tile a rect covers gets `object`, or just its count where the
// entries are not yet laid out.
void add_to_tiles(const TileRect &rect, const SceneObject *object, int32_t *next)
{
    for (int16_t row = rect.first[1]; row <= rect.last[1]; ++row) {
        for (int16_t column = rect.first[0]; column <= rect.last[0]; ++column) {
            int32_t i = tile_index(column, row);
            if (screen_tiles.entries)
                screen_tiles.entries[next[i]] = object;
            ++next[i];
        }
    }
}

// Planes, and whatever is not a sphere, are on every tile.
TileRect rect_of(const SceneObject &o, const TileBuild &build)
{
    return o.type == OBJECT_SPHERE ? sphere_rect(o.sphere, build) : every_tile(build);
}

// In list order, so each tile's list keeps the scene's order.
void lay_out(const TileRect rects[])
{
    int32_t tiles = tile_index(0, screen_tiles.rows);
    int32_t *next = (int32_t *)checked_alloc((long)(tiles + 1) * (long)sizeof(int32_t));
    int32_t n = 0;
    for (const SceneObject *o = first_object(); o; o = o->next)
        add_to_tiles(rects[n++], o, next + 1);
    for (int32_t i = 0; i < tiles; ++i)
        next[i + 1] += next[i];
    screen_tiles.first = (int32_t *)checked_alloc((long)(tiles + 1) * (long)sizeof(int32_t));
    for (int32_t i = 0; i <= tiles; ++i)
        screen_tiles.first[i] = next[i];
    screen_tiles.entries =
        (const SceneObject **)checked_alloc_uncleared((long)next[tiles] * (long)sizeof(SceneObject *) + 1);
    n = 0;
    for (const SceneObject *o = first_object(); o; o = o->next)
        add_to_tiles(rects[n++], o, next);
    free(next);
}

}  // namespace

void free_screen_tiles()
{
    free(screen_tiles.first);
    free(screen_tiles.entries);
    screen_tiles = {};
}

void build_screen_tiles(const TileMargins &margins)
{
    free_screen_tiles();
    TileBuild build = {{}, {}, {}, {}, margins};
    to_doubles(camera.position, build.eye);
    if (!view_frame(camera_basis(camera.position, camera.target), &build.frame))
        return;
    screen_tiles.columns = build.counts[0] = (int16_t)((xres + TILE_WIDTH - 1) / TILE_WIDTH);
    screen_tiles.rows = build.counts[1] = (int16_t)((yres + TILE_HEIGHT - 1) / TILE_HEIGHT);
    const int16_t sizes[2] = {TILE_WIDTH, TILE_HEIGHT}, sides[2] = {xres, yres};
    for (int a = 0; a < 2; ++a) {
        build.wedges[a] = (TileWedge *)checked_alloc((long)build.counts[a] * (long)sizeof(TileWedge));
        tile_wedges(build.counts[a], sizes[a], sides[a], a, build.frame, build.wedges[a]);
    }
    int32_t count = 0;
    for (const SceneObject *o = first_object(); o; o = o->next)
        ++count;
    TileRect *rects = (TileRect *)checked_alloc_uncleared((long)count * (long)sizeof(TileRect) + 1);
    int32_t n = 0;
    for (const SceneObject *o = first_object(); o; o = o->next)
        rects[n++] = rect_of(*o, build);
    lay_out(rects);
    free(rects);
    free(build.wedges[0]);
    free(build.wedges[1]);
    screen_tiles.built = true;
}

const ScreenTile *screen_tile_of(int16_t first_x, int16_t last_x, int16_t py, ScreenTile *tile)
{
    if (!screen_tiles.built || first_x / TILE_WIDTH != last_x / TILE_WIDTH)
        return nullptr;
    int32_t i = tile_index((int16_t)(first_x / TILE_WIDTH), (int16_t)(py / TILE_HEIGHT));
    *tile = {screen_tiles.entries + screen_tiles.first[i], screen_tiles.first[i + 1] - screen_tiles.first[i]};
    return tile;
}
