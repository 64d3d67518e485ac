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
#include "trace/object_runs.h"
#include "trace/wedges.h"

// A group of pixels traced together never crosses a tile: eight at step 1
// start at a multiple of 8, eight at step 4 at a multiple of 32 plus the
// plane.
const int16_t TILE_WIDTH = 32;
const int16_t TILE_HEIGHT = 8;

// Each about 2^6 times the largest rounding it covers, and far below a
// pixel (about 2^-8 radians); no end margin, as a primary segment starts
// at the eye itself.
constexpr RoundingMargins TILE_MARGINS = {0x1p-18, 0x1p-46, 0x1p-16, 0};

// One face of columns by rows of tiles.
struct ScreenTiles {
    CellGrid grid;
    RunTable runs;
    bool built;
};

extern ScreenTiles screen_tiles;

// For the camera and the picture size as they are now; not built (every
// search the full one) where the camera looks straight up or down, or its
// numbers are not finite. Frees what an earlier build made. A large scene's
// objects are shared out among `threads`, where given.
void build_screen_tiles(const RoundingMargins &margins = TILE_MARGINS, const BuildThreads *threads = nullptr);
void free_screen_tiles();

// The tile of the pixels of row py from first_x to last_x, or null where
// the tiles are not built or the pixels are not in one tile.
const ObjectRun *screen_tile_of(int16_t first_x, int16_t last_x, int16_t py, ObjectRun *tile);
