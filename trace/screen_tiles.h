// SPDX-License-Identifier: MIT
// First hits from the screen: before the render each sphere's conservative
// rectangle on the screen (its bounds seen through the camera, widened to
// cover every rounding of the camera's rays and of the sphere test) puts
// it on the lists of the pixel tiles it may cover, in scene order; planes
// are on every list. A primary segment then tests only its tile's list,
// and since every object its segment could meet is there, in the list's
// order, its answer is the full search's to the bit.
#pragma once

#include <stdint.h>

#include "scene/scene_model.h"
#include "trace/camera.h"

// A group of pixels traced together never crosses a tile: eight at step 1
// start at a multiple of 8, eight at step 4 at a multiple of 32 plus the
// plane.
const int16_t TILE_WIDTH = 32;
const int16_t TILE_HEIGHT = 8;

// What a rectangle is widened by. `radius_share`: the share of |C - O|^2
// and r^2 by which rounding may grow the square of a sphere's radius in
// its test (c, b and the discriminant are floats); `origin_share`: the same
// for the doubles' rounding of c's expanded sum, of |C|^2 + |O|^2 + r^2;
// `angle`: radians, for the rounding of a ray's direction and of the
// camera's basis, which is not quite orthogonal.
struct TileMargins {
    double radius_share;
    double origin_share;
    double angle;
};

// Each about 2^6 times the largest rounding it covers, and far below a
// pixel (about 2^-8 radians).
constexpr TileMargins TILE_MARGINS = {0x1p-18, 0x1p-46, 0x1p-16};

struct ScreenTile {
    const SceneObject *const *objects;
    int32_t count;
};

struct ScreenTiles {
    int16_t columns;
    int16_t rows;
    int32_t *first;  // tile i's objects: entries[first[i]] to entries[first[i + 1] - 1]
    const SceneObject **entries;
    bool built;
};

extern ScreenTiles screen_tiles;

// For the camera and the picture size as they are now; not built (every
// search the full one) where the camera looks straight up or down, or its
// numbers are not finite. Frees what an earlier build made.
void build_screen_tiles(const TileMargins &margins = TILE_MARGINS);
void free_screen_tiles();

// The tile of the pixels of row py from first_x to last_x, or null where
// the tiles are not built or the pixels are not in one tile.
const ScreenTile *screen_tile_of(int16_t first_x, int16_t last_x, int16_t py, ScreenTile *tile);
