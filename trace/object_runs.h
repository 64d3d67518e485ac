// SPDX-License-Identifier: MIT
// Runs of the scene's objects, in the list's order: what a search may walk
// in place of the whole list where the others are proved out of reach,
// one run for each cell of a grid (the screen's tiles, a light's cube of
// directions).
#pragma once

#include <stdint.h>

#include "scene/scene_model.h"

struct ObjectRun {
    const SceneObject *const *objects;
    int32_t count;
};

// Faces of columns by rows of cells: cell (face, row, column) is number
// (face * rows + row) * columns + column.
struct CellGrid {
    int16_t faces, columns, rows;
};

// The cells of one face an object may reach: columns first[0] to last[0]
// of rows first[1] to last[1]; none where a first is past its last.
struct CellRect {
    int16_t first[2];
    int16_t last[2];
};

const CellRect NO_CELLS = {{0, 0}, {-1, -1}};

// Cell i's objects: entries[first[i]] to entries[first[i + 1] - 1].
struct RunTable {
    int32_t *first;
    const SceneObject **entries;
};

int32_t count_objects();

// From grid.faces rects an object, the objects in list order: each cell's
// run keeps the scene's order.
void lay_out_runs(const CellGrid &grid, const CellRect rects[], RunTable *table);
void free_runs(RunTable *table);

inline ObjectRun run_of(const RunTable &table, int32_t cell)
{
    return {table.entries + table.first[cell], table.first[cell + 1] - table.first[cell]};
}
