// SPDX-License-Identifier: MIT
#include "trace/object_runs.h"

#include <stdlib.h>

#include "base/checked_alloc.h"

int32_t count_objects()
{
    int32_t count = 0;
    for (const SceneObject *o = first_object(); o; o = o->next)
        ++count;
    return count;
}

// Every cell an object's rects cover gets it, or just its count where the
// entries are not yet laid out.
static void add_to_cells(const CellGrid &grid, const CellRect rects[], const SceneObject *object, RunTable *table,
                         int32_t *next)
{
    for (int16_t f = 0; f < grid.faces; ++f) {
        const CellRect &r = rects[f];
        for (int16_t row = r.first[1]; row <= r.last[1]; ++row) {
            for (int16_t column = r.first[0]; column <= r.last[0]; ++column) {
                int32_t i = ((int32_t)f * grid.rows + row) * grid.columns + column;
                // Null on the counting pass, since lay_out_runs empties the table first; both
                // passes share this walk, so the counts match the writes.
                if (table->entries)
                    table->entries[next[i]] = object;
                ++next[i];
            }
        }
    }
}

void lay_out_runs(const CellGrid &grid, const CellRect rects[], RunTable *table)
{
    int32_t cells = (int32_t)grid.faces * grid.rows * grid.columns;
    int32_t *next = (int32_t *)checked_alloc((long)(cells + 1) * (long)sizeof(int32_t));
    *table = {};
    const CellRect *r = rects;
    for (const SceneObject *o = first_object(); o; o = o->next, r += grid.faces)
        add_to_cells(grid, r, o, table, next + 1);
    // Counting went one slot up, so next[i + 1] holds cell i's count; summing makes next[i] its
    // start: counts 2, 0, 3 give 0, 2, 2, 5.
    for (int32_t i = 0; i < cells; ++i)
        next[i + 1] += next[i];
    table->first = (int32_t *)checked_alloc((long)(cells + 1) * (long)sizeof(int32_t));
    // Copied before the second pass, which moves each next[i] on to its run's end.
    for (int32_t i = 0; i <= cells; ++i)
        table->first[i] = next[i];
    // The extra byte keeps the size above 0 when no object reaches a cell. The second pass writes
    // every entry, so none needs clearing.
    table->entries =
        (const SceneObject **)checked_alloc_uncleared((long)next[cells] * (long)sizeof(SceneObject *) + 1);
    r = rects;
    for (const SceneObject *o = first_object(); o; o = o->next, r += grid.faces)
        add_to_cells(grid, r, o, table, next);
    free(next);
}

// Emptying the table makes a second call harmless, but run_of needs it laid out again first.
void free_runs(RunTable *table)
{
    free(table->first);
    free(table->entries);
    *table = {};
}
