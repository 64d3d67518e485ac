// SPDX-License-Identifier: MIT
// The surface area heuristic's search for a split, written once for both
// forms of its boxes (sah_boxes.h). Every function is a template over the
// form, so that each unit that includes it (the plain one, and the AVX one
// between AVX_UNIT and END_UNIT) makes its own copies.
#pragma once

#include <math.h>
#include <stddef.h>
#include <string.h>

#include "trace/index/index_sah.h"
#include "trace/index/float_lanes.h"
#include "trace/index/sah_boxes.h"

const int SAH_BINS = 16;

template <typename Boxes>
typename Boxes::Box sah_box_of(const IndexedObject *items, int32_t count)
{
    typename Boxes::Box box = Boxes::empty();
    for (int32_t i = 0; i < count; ++i)
        box = Boxes::merged(box, Boxes::of_ball(ball_lanes(items[i])));
    return box;
}

// Where the spheres' centres lie, as bins along each axis.
struct Binning {
    Lanes lo;
    Lanes scale;  // 0 on an axis where the centres do not spread
    int widest;
};

// The bins on x, y and z at once; a NaN goes to bin 0.
template <typename Boxes>
LaneMask bins_of(const Binning &binning, Lanes ball)
{
    Lanes at = lanes_min(lanes_max((ball - binning.lo) * binning.scale, lanes_of(0.0f)), lanes_of(SAH_BINS - 1));
    return __builtin_convertvector(at, LaneMask);
}

template <typename Boxes>
Binning centre_binning(const IndexedObject *items, int32_t count)
{
    Lanes lo = lanes_of(SAH_FAR), hi = lanes_of(-SAH_FAR);
    for (int32_t i = 0; i < count; ++i) {
        Lanes ball = ball_lanes(items[i]);
        lo = lanes_min(lo, ball);
        hi = lanes_max(hi, ball);
    }
    Binning binning = {lo, lanes_of(0.0f), 0};
    for (int k = 0; k < 3; ++k) {
        double spread = (double)hi[k] - lo[k];
        if (spread > 0.0 && SAH_BINS / spread < (double)FLT_MAX)
            binning.scale[k] = (float)(SAH_BINS / spread);
        if (spread > (double)hi[binning.widest] - lo[binning.widest])
            binning.widest = k;
    }
    return binning;
}

// The cheapest split the surface area heuristic finds over the bins: its
// axis and the last bin of its first part (-1 when no split parts them).
struct SahSplit {
    int axis;
    int last_bin;
    float area[2];  // of the two parts' boxes
};

// The bins of one axis: each bin's box and how many items it holds.
template <typename Boxes>
struct AxisBins {
    typename Boxes::Box box[SAH_BINS];
    int32_t count[SAH_BINS];
};

static_assert(SAH_BINS % LANES == 0);

// Bit b set where bin b holds an item, LANES bins at a time.
template <typename Boxes>
unsigned occupied_bins(const AxisBins<Boxes> &bins)
{
    unsigned occupied = 0;
    for (int b = 0; b < SAH_BINS; b += LANES) {
        LaneMask counts;
        memcpy(&counts, &bins.count[b], sizeof counts);
        occupied |= (unsigned)lane_bits_of(counts != 0) << b;
    }
    return occupied;
}

// Costs of splitting after each bin on one axis, over the bins that hold
// items (deep down most are empty); keeps the cheapest.
template <typename Boxes>
void sweep_axis(const AxisBins<Boxes> &bins, int axis, double *best_cost, SahSplit *best)
{
    // The bins held, in order, without a branch on each (which the many
    // small nodes deep down would mispredict).
    int held[SAH_BINS];
    int m = 0;
    for (unsigned occupied = occupied_bins(bins); occupied; occupied &= occupied - 1)
        held[m++] = __builtin_ctz(occupied);
    float left_area[SAH_BINS];
    int32_t left_count[SAH_BINS];
    typename Boxes::Box running = Boxes::empty();
    int32_t n = 0;
    for (int i = 0; i < m - 1; ++i) {
        running = Boxes::merged(running, bins.box[held[i]]);
        n += bins.count[held[i]];
        left_area[i] = Boxes::half_area(running);
        left_count[i] = n;
    }
    // The cheapest so far in locals, not read back through the caller's
    // pointers at every bin.
    double cheapest = *best_cost;
    int chosen_bin = -1;
    float chosen_area[2] = {0, 0};
    running = Boxes::empty();
    n = 0;
    for (int i = m - 1; i > 0; --i) {
        running = Boxes::merged(running, bins.box[held[i]]);
        n += bins.count[held[i]];
        float right_area = Boxes::half_area(running);
        double cost = (double)left_area[i - 1] * left_count[i - 1] + (double)right_area * n;
        if (cost < cheapest) {
            cheapest = cost;
            chosen_bin = held[i - 1];
            chosen_area[0] = left_area[i - 1];
            chosen_area[1] = right_area;
        }
    }
    if (chosen_bin >= 0) {
        *best_cost = cheapest;
        *best = {axis, chosen_bin, {chosen_area[0], chosen_area[1]}};
    }
}

// The items binned on all three axes in one pass, then each axis swept.
template <typename Boxes>
SahSplit cheapest_split(const IndexedObject *items, int32_t count, const Binning &binning)
{
    AxisBins<Boxes> axes[3];
    for (AxisBins<Boxes> &bins : axes) {
        for (typename Boxes::Box &b : bins.box)
            b = Boxes::empty();
        memset(bins.count, 0, sizeof bins.count);
    }
    for (int32_t i = 0; i < count; ++i) {
        Lanes ball = ball_lanes(items[i]);
        typename Boxes::Box box = Boxes::of_ball(ball);
        LaneMask bins = bins_of<Boxes>(binning, ball);
        for (int k = 0; k < 3; ++k) {
            AxisBins<Boxes> &axis = axes[k];
            axis.box[bins[k]] = Boxes::merged(axis.box[bins[k]], box);
            ++axis.count[bins[k]];
        }
    }
    double best_cost = HUGE_VAL;
    SahSplit best = {0, -1, {0, 0}};
    for (int k = 0; k < 3; ++k)
        sweep_axis(axes[k], k, &best_cost, &best);
    return best;
}

// An item as words of four lanes (and, where its size is no multiple of theirs, a
// word of eight bytes), which the compiler moves in a few loads and stores
// rather than field by field.
const size_t ITEM_LANE_WORDS = sizeof(IndexedObject) / sizeof(LaneMask);
const size_t ITEM_TAIL = sizeof(IndexedObject) % sizeof(LaneMask);
static_assert(ITEM_TAIL == 0 || ITEM_TAIL == sizeof(uint64_t));

struct ItemWords {
    LaneMask words[ITEM_LANE_WORDS];
    uint64_t tail;
};

template <typename Boxes>
ItemWords item_words(const IndexedObject *item)
{
    ItemWords w;
    for (size_t k = 0; k < ITEM_LANE_WORDS; ++k)
        memcpy(&w.words[k], (const char *)item + k * sizeof(LaneMask), sizeof(LaneMask));
    if constexpr (ITEM_TAIL != 0)
        memcpy(&w.tail, (const char *)item + ITEM_LANE_WORDS * sizeof(LaneMask), ITEM_TAIL);
    return w;
}

template <typename Boxes>
void set_item_words(IndexedObject *item, const ItemWords &w)
{
    for (size_t k = 0; k < ITEM_LANE_WORDS; ++k)
        memcpy((char *)item + k * sizeof(LaneMask), &w.words[k], sizeof(LaneMask));
    if constexpr (ITEM_TAIL != 0)
        memcpy((char *)item + ITEM_LANE_WORDS * sizeof(LaneMask), &w.tail, ITEM_TAIL);
}

// Two items change places (a and b may be the same item).
template <typename Boxes>
void swap_items(IndexedObject *a, IndexedObject *b)
{
#if defined(__SSE2__)
    ItemWords was_a = item_words<Boxes>(a);
    ItemWords was_b = item_words<Boxes>(b);
    set_item_words<Boxes>(a, was_b);
    set_item_words<Boxes>(b, was_a);
#else  // no vector moves: the compiler's own copies
    IndexedObject was = *a;
    *a = *b;
    *b = was;
#endif
}

template <typename Boxes>
SahParts sah_split_with(IndexedObject *items, int32_t count)
{
    Binning binning = centre_binning<Boxes>(items, count);
    SahSplit split = cheapest_split<Boxes>(items, count, binning);
    if (split.last_bin < 0)
        return {0, {0, 0}};
    // Without a branch on the bin, which is anyone's guess: item i changes
    // places with the item at `first` either way (that one belongs to the
    // second part, unless it is item i), and only `first` depends on it.
    int32_t first = 0;
    for (int32_t i = 0; i < count; ++i) {
        bool in_first = bins_of<Boxes>(binning, ball_lanes(items[i]))[split.axis] <= split.last_bin;
        swap_items<Boxes>(&items[i], &items[first]);
        first += in_first;
    }
    // Never an empty side, whatever the rounding did between the passes.
    if (first == count)
        return {0, {0, 0}};
    return {first, {split.area[0], split.area[1]}};
}
