#include "trace/index/index_sah.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include "trace/index/lanes.h"

namespace {

const int SAH_BINS = 16;

// The heuristic's boxes, in floats four at a time (x, y, z and a spare
// lane).
struct SahBox {
    Lanes lo;
    Lanes hi;
};

// Beyond every indexed coordinate (the DOS library has no HUGE_VALF).
const float SAH_FAR = FLT_MAX;
const SahBox EMPTY_SAH_BOX = {lanes_of(SAH_FAR), lanes_of(-SAH_FAR)};

// A sphere as lanes: x, y, z and its radius.
static_assert(sizeof(SphereGeometry) == sizeof(Lanes));
Lanes ball_lanes(const IndexedObject &item)
{
    Lanes ball;
    memcpy(&ball, &item.sphere, sizeof ball);
    return ball;
}

void grow(SahBox *box, Lanes ball)
{
    Lanes r = lanes_of((float)fabs((double)ball[3]));
    box->lo = lanes_min(box->lo, ball - r);
    box->hi = lanes_max(box->hi, ball + r);
}

void merge(SahBox *box, const SahBox &other)
{
    box->lo = lanes_min(box->lo, other.lo);
    box->hi = lanes_max(box->hi, other.hi);
}

// xy + yz + zx of the box's sides, the products in lanes.
float half_area(const SahBox &b)
{
    Lanes side = b.hi - b.lo;
    Lanes next = __builtin_shufflevector(side, side, 1, 2, 0, 3);
    Lanes products = side * next;
    return products[0] + products[1] + products[2];
}

SahBox sah_box_of(const IndexedObject *items, int32_t count)
{
    SahBox box = EMPTY_SAH_BOX;
    for (int32_t i = 0; i < count; ++i)
        grow(&box, ball_lanes(items[i]));
    return box;
}

// Where the spheres' centres lie, as bins along each axis.
struct Binning {
    Lanes lo;
    Lanes scale;  // 0 on an axis where the centres do not spread
    int widest;

    // The bins on x, y and z at once; a NaN goes to bin 0.
    LaneMask bins_of(Lanes ball) const
    {
        Lanes at = lanes_min(lanes_max((ball - lo) * scale, lanes_of(0.0f)), lanes_of(SAH_BINS - 1));
        return __builtin_convertvector(at, LaneMask);
    }
};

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
struct AxisBins {
    SahBox box[SAH_BINS];
    int32_t count[SAH_BINS];
};

static_assert(SAH_BINS % LANES == 0);

// Bit b set where bin b holds an item, LANES bins at a time.
unsigned occupied_bins(const AxisBins &bins)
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
void sweep_axis(const AxisBins &bins, int axis, double *best_cost, SahSplit *best)
{
    // The bins held, in order, without a branch on each (which the many
    // small nodes deep down would mispredict).
    int held[SAH_BINS];
    int m = 0;
    for (unsigned occupied = occupied_bins(bins); occupied; occupied &= occupied - 1)
        held[m++] = __builtin_ctz(occupied);
    float left_area[SAH_BINS];
    int32_t left_count[SAH_BINS];
    SahBox running = EMPTY_SAH_BOX;
    int32_t n = 0;
    for (int i = 0; i < m - 1; ++i) {
        merge(&running, bins.box[held[i]]);
        n += bins.count[held[i]];
        left_area[i] = half_area(running);
        left_count[i] = n;
    }
    running = EMPTY_SAH_BOX;
    n = 0;
    for (int i = m - 1; i > 0; --i) {
        merge(&running, bins.box[held[i]]);
        n += bins.count[held[i]];
        float right_area = half_area(running);
        double cost = (double)left_area[i - 1] * left_count[i - 1] + (double)right_area * n;
        if (cost < *best_cost) {
            *best_cost = cost;
            *best = {axis, held[i - 1], {left_area[i - 1], right_area}};
        }
    }
}

// An item into its bin on one axis.
void add_to_bin(AxisBins *bins, int bin, Lanes lo, Lanes hi)
{
    SahBox &box = bins->box[bin];
    box.lo = lanes_min(box.lo, lo);
    box.hi = lanes_max(box.hi, hi);
    ++bins->count[bin];
}

// The items binned on all three axes in one pass, then each axis swept.
SahSplit cheapest_split(const IndexedObject *items, int32_t count, const Binning &binning)
{
    AxisBins axes[3];
    for (AxisBins &bins : axes) {
        for (SahBox &b : bins.box)
            b = EMPTY_SAH_BOX;
        memset(bins.count, 0, sizeof bins.count);
    }
    for (int32_t i = 0; i < count; ++i) {
        Lanes ball = ball_lanes(items[i]);
        Lanes r = lanes_abs(lanes_of(ball[3]));
        Lanes lo = ball - r;
        Lanes hi = ball + r;
        LaneMask bins = binning.bins_of(ball);
        for (int k = 0; k < 3; ++k)
            add_to_bin(&axes[k], bins[k], lo, hi);
    }
    double best_cost = HUGE_VAL;
    SahSplit best = {0, -1, {0, 0}};
    for (int k = 0; k < 3; ++k)
        sweep_axis(axes[k], k, &best_cost, &best);
    return best;
}

// An item as three wide words, which the compiler moves in three loads
// and three stores rather than field by field.
struct ItemWords {
    LaneMask low;
    LaneMask middle;
    uint64_t high;
};
static_assert(sizeof(IndexedObject) == 2 * sizeof(LaneMask) + sizeof(uint64_t));

ItemWords item_words(const IndexedObject *item)
{
    ItemWords w;
    memcpy(&w.low, item, sizeof w.low);
    memcpy(&w.middle, (const char *)item + sizeof w.low, sizeof w.middle);
    memcpy(&w.high, (const char *)item + 2 * sizeof w.low, sizeof w.high);
    return w;
}

void set_item_words(IndexedObject *item, const ItemWords &w)
{
    memcpy(item, &w.low, sizeof w.low);
    memcpy((char *)item + sizeof w.low, &w.middle, sizeof w.middle);
    memcpy((char *)item + 2 * sizeof w.low, &w.high, sizeof w.high);
}

// Two items change places (a and b may be the same item).
void swap_items(IndexedObject *a, IndexedObject *b)
{
    ItemWords was_a = item_words(a);
    ItemWords was_b = item_words(b);
    set_item_words(a, was_b);
    set_item_words(b, was_a);
}

}  // namespace

SahParts sah_split(IndexedObject *items, int32_t count)
{
    Binning binning = centre_binning(items, count);
    SahSplit split = cheapest_split(items, count, binning);
    if (split.last_bin < 0)
        return {0, {0, 0}};
    // Without a branch on the bin, which is anyone's guess: item i changes
    // places with the item at `first` either way (that one belongs to the
    // second part, unless it is item i), and only `first` depends on it.
    int32_t first = 0;
    for (int32_t i = 0; i < count; ++i) {
        bool in_first = binning.bins_of(ball_lanes(items[i]))[split.axis] <= split.last_bin;
        swap_items(&items[i], &items[first]);
        first += in_first;
    }
    // Never an empty side, whatever the rounding did between the passes.
    if (first == count)
        return {0, {0, 0}};
    return {first, {split.area[0], split.area[1]}};
}

int widest_centre_axis(const IndexedObject *items, int32_t count)
{
    return centre_binning(items, count).widest;
}

float sah_area(const IndexedObject *items, int32_t count)
{
    return half_area(sah_box_of(items, count));
}
