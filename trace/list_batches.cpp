// SPDX-License-Identifier: MIT
#include "trace/list_batches.h"

#include <math.h>
#include <stdlib.h>

#include "base/checked_alloc.h"
#include "trace/exact_lanes.h"
#include "trace/intersect.h"
#include "trace/lane_kinds.h"

ListBatches list_batches;

#if defined(__SSE2__)

namespace {

// What sphere_hit_t works out from the segment's origin, for both lanes.
struct OriginParts {
    __m128d ox, oy, oz;
    __m128d ox2, oy2, oz2;  // each coordinate squared in double
};

// And from its direction, in each lane: the same one (spheres as lanes) or
// one per lane (segments as lanes).
struct DirectionParts {
    __m128d twice_dx, twice_dy, twice_dz;
    __m128d twice_a, four_a;  // a = |D|^2 rounded to float
    __m128d reaching;         // a != 0: a segment of a = 0 meets no sphere
};

OriginParts origin_parts(Vector3f o)
{
    return {_mm_set1_pd(o.x),
            _mm_set1_pd(o.y),
            _mm_set1_pd(o.z),
            _mm_set1_pd((double)o.x * o.x),
            _mm_set1_pd((double)o.y * o.y),
            _mm_set1_pd((double)o.z * o.z)};
}

DirectionParts direction_parts(__m128d dx, __m128d dy, __m128d dz)
{
    __m128d a = as_float(_mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)), _mm_mul_pd(dz, dz)));
    __m128d two = _mm_set1_pd(2.0);
    return {_mm_mul_pd(two, dx),
            _mm_mul_pd(two, dy),
            _mm_mul_pd(two, dz),
            _mm_mul_pd(two, a),
            _mm_mul_pd(_mm_set1_pd(4.0), a),
            _mm_cmpneq_pd(a, _mm_setzero_pd())};
}

DirectionParts direction_parts(Vector3f d)
{
    return direction_parts(_mm_set1_pd(d.x), _mm_set1_pd(d.y), _mm_set1_pd(d.z));
}

const int NO_LANE = 0;

// A batch's terms that follow from the origin: o - c per axis, and c.
struct BatchTerms {
    __m128d o_minus_c[3];
    __m128d c;
};

inline BatchTerms batch_terms(const SphereBatch &s, const OriginParts &p)
{
    __m128d cx = _mm_load_pd(s.cx), cy = _mm_load_pd(s.cy), cz = _mm_load_pd(s.cz);
    // -cx*ox - cy*oy - cz*oz
    __m128d cross = _mm_sub_pd(_mm_sub_pd(_mm_mul_pd(negated(cx), p.ox), _mm_mul_pd(cy, p.oy)), _mm_mul_pd(cz, p.oz));
    __m128d sum = _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_load_pd(s.centre_squares), p.ox2), p.oy2), p.oz2);
    __m128d c = as_float(_mm_sub_pd(_mm_add_pd(sum, _mm_mul_pd(_mm_set1_pd(2.0), cross)), _mm_load_pd(s.radius_squares)));
    return {{_mm_sub_pd(p.ox, cx), _mm_sub_pd(p.oy, cy), _mm_sub_pd(p.oz, cz)}, c};
}

// The rest of sphere_hit_t in two lanes: bit i set when lane i meets its
// sphere, its t in t[i]. `live` clears the lanes that can meet nothing
// (a radius of 0, or no sphere).
inline int lanes_hit_t(const __m128d o_minus_c[3], __m128d cc, __m128d live, const DirectionParts &p,
                       double t[BATCH_LANES])
{
    __m128d b = _mm_add_pd(_mm_add_pd(_mm_mul_pd(p.twice_dx, o_minus_c[0]), _mm_mul_pd(p.twice_dy, o_minus_c[1])),
                           _mm_mul_pd(p.twice_dz, o_minus_c[2]));
    b = as_float(b);
    __m128d discriminant = as_float(_mm_sub_pd(_mm_mul_pd(b, b), _mm_mul_pd(p.four_a, cc)));
    // Not below 0 (NaN goes on, as there).
    live = _mm_and_pd(_mm_andnot_pd(_mm_cmplt_pd(discriminant, _mm_setzero_pd()), live), p.reaching);
    if (_mm_movemask_pd(live) == NO_LANE)
        return NO_LANE;
    __m128d root = as_float(_mm_sqrt_pd(discriminant));
    __m128d minus_b = negated(b);
    __m128d far_root = as_float(_mm_div_pd(_mm_add_pd(minus_b, root), p.twice_a));
    __m128d near_root = as_float(_mm_div_pd(_mm_sub_pd(minus_b, root), p.twice_a));
    __m128d t_min = _mm_set1_pd(HIT_T_MIN), end = _mm_set1_pd(SEGMENT_END);
    __m128d near_reaches = _mm_cmpge_pd(near_root, t_min);
    __m128d reaches = _mm_or_pd(_mm_cmpge_pd(far_root, t_min), near_reaches);
    __m128d before_end = _mm_or_pd(_mm_cmple_pd(far_root, end), _mm_cmple_pd(near_root, end));
    // Inside the sphere the far root is taken.
    _mm_storeu_pd(t, _mm_or_pd(_mm_and_pd(near_reaches, near_root), _mm_andnot_pd(near_reaches, far_root)));
    return _mm_movemask_pd(_mm_and_pd(live, _mm_and_pd(reaches, before_end)));
}

// Calls met(batch, lane, t) for each sphere the segment meets, in list
// order, until it returns true.
template <typename Met>
inline void for_each_met_sphere(RaySegment segment, Met met)
{
    DirectionParts d = direction_parts(segment.dir);
    if (_mm_movemask_pd(d.reaching) == NO_LANE)
        return;
    OriginParts o = origin_parts(segment.origin);
    for (int32_t n = 0; n < list_batches.sphere_batches; ++n) {
        const SphereBatch &b = list_batches.spheres[n];
        BatchTerms terms = batch_terms(b, o);
        double t[BATCH_LANES];
        __m128d live = _mm_cmpneq_pd(_mm_load_pd(b.radius), _mm_setzero_pd());
        int lanes = lanes_hit_t(terms.o_minus_c, terms.c, live, d, t);
        for (int i = 0; lanes && i < BATCH_LANES; ++i) {
            if ((lanes & (1 << i)) && met(b, i, t[i]))
                return;
        }
    }
}

}  // namespace

void build_list_batches()
{
    free_list_batches();
    int32_t spheres = 0, others = 0;
    for (const SceneObject *o = first_object(); o; o = o->next)
        (o->type == OBJECT_SPHERE ? spheres : others) += 1;
    int32_t batches = (spheres + BATCH_LANES - 1) / BATCH_LANES;
    if (batches > MOST_BATCHES)
        return;  // the plain walk
    list_batches.sphere_batches = batches;
    if (list_batches.sphere_batches > 0) {
        long bytes = (long)list_batches.sphere_batches * (long)sizeof(SphereBatch);
        list_batches.spheres = (SphereBatch *)checked_alloc(bytes);
        for (int32_t i = 0; i < list_batches.sphere_batches; ++i)
            list_batches.spheres[i] = SphereBatch{};
    }
    if (others > 0)
        list_batches.others = (BatchedOther *)checked_alloc((long)others * (long)sizeof(BatchedOther));
    int32_t order = 0, lane = 0;
    for (const SceneObject *o = first_object(); o; o = o->next, ++order) {
        if (o->type != OBJECT_SPHERE) {
            list_batches.others[list_batches.other_count++] = {o, order};
            continue;
        }
        SphereBatch &b = list_batches.spheres[lane / BATCH_LANES];
        int i = lane++ % BATCH_LANES;
        const SphereGeometry &s = o->sphere;
        b.cx[i] = s.center.x;
        b.cy[i] = s.center.y;
        b.cz[i] = s.center.z;
        b.centre_squares[i] = (double)s.center.x * s.center.x + (double)s.center.y * s.center.y +
                              (double)s.center.z * s.center.z;
        b.radius[i] = s.radius;
        b.radius_squares[i] = (double)s.radius * s.radius;
        b.object[i] = o;
        b.order[i] = order;
    }
    list_batches.built = true;
}

const SceneObject *batched_nearest_hit(RaySegment segment, HitRecord *hit, const SurfaceMaterial **surface)
{
    BatchedNearest nearest = {nullptr, 0.0f, 0};
    for_each_met_sphere(segment, [&](const SphereBatch &b, int i, double t) {
        consider(&nearest, b.object[i], (float)t, b.order[i]);
        return false;
    });
    float t;
    for (int32_t n = 0; n < list_batches.other_count; ++n) {
        const BatchedOther &o = list_batches.others[n];
        if (object_hit_t(*o.object, segment, &t))
            consider(&nearest, o.object, t, o.order);
    }
    if (nearest.object) {
        object_record(*nearest.object, segment, nearest.t, hit);
        *surface = &nearest.object->material;
    }
    return nearest.object;
}

const SceneObject *batched_any_hit(RaySegment segment)
{
    const SceneObject *met = nullptr;
    for_each_met_sphere(segment, [&](const SphereBatch &b, int i, double) {
        met = b.object[i];
        return true;
    });
    if (met)
        return met;
    float t;
    for (int32_t n = 0; n < list_batches.other_count; ++n) {
        if (object_hit_t(*list_batches.others[n].object, segment, &t))
            return list_batches.others[n].object;
    }
    return nullptr;
}

namespace {

// What a shadow test of one sphere or plane works out from the shaded point
// alone, in both lanes.
struct SphereFromPoint {
    __m128d o_minus_c[3];
    __m128d c;
};

// A plane, with the point's share of its test, in both lanes.
struct PlaneFromPoint {
    __m128d normal[3];
    __m128d numerator;
};

// Holds as many planes as there may be spheres; more are tested whole.
const int32_t MOST_SHARED_PLANES = MOST_BATCHES * BATCH_LANES;

struct PointShare {
    Vector3f point;
    SphereFromPoint spheres[MOST_BATCHES * BATCH_LANES];
    int32_t sphere_count;  // those of radius other than 0
    PlaneFromPoint planes[MOST_SHARED_PLANES];
    int32_t plane_count;
    int32_t shared_others;  // the others from here on are tested whole
};

void share_of_point(Vector3f point, PointShare *share)
{
    share->point = point;
    OriginParts o = origin_parts(point);
    share->sphere_count = 0;
    for (int32_t n = 0; n < list_batches.sphere_batches; ++n) {
        const SphereBatch &b = list_batches.spheres[n];
        BatchTerms terms = batch_terms(b, o);
        alignas(16) double omc[3][BATCH_LANES], c[BATCH_LANES];
        for (int axis = 0; axis < 3; ++axis)
            _mm_store_pd(omc[axis], terms.o_minus_c[axis]);
        _mm_store_pd(c, terms.c);
        for (int i = 0; i < BATCH_LANES; ++i) {
            if (b.radius[i] == 0.0)
                continue;  // meets nothing
            SphereFromPoint &s = share->spheres[share->sphere_count++];
            for (int axis = 0; axis < 3; ++axis)
                s.o_minus_c[axis] = _mm_set1_pd(omc[axis][i]);
            s.c = _mm_set1_pd(c[i]);
        }
    }
    // The leading planes of the others (all of them, as a rule).
    share->plane_count = 0;
    int32_t n = 0;
    for (; n < list_batches.other_count && share->plane_count < MOST_SHARED_PLANES; ++n) {
        const SceneObject &other = *list_batches.others[n].object;
        if (other.type != OBJECT_PLANE)
            break;
        const Vector3f &normal = other.plane.normal;
        share->planes[share->plane_count++] = {{_mm_set1_pd(normal.x), _mm_set1_pd(normal.y), _mm_set1_pd(normal.z)},
                                               _mm_set1_pd(plane_numerator(other.plane, point))};
    }
    share->shared_others = n;
}

// plane_hit_t_from in two lanes, a segment each: bit i set when lane i meets.
int lanes_meet_plane(const PlaneFromPoint &plane, __m128d dx, __m128d dy, __m128d dz)
{
    __m128d denominator = _mm_add_pd(_mm_add_pd(_mm_mul_pd(plane.normal[0], dx), _mm_mul_pd(plane.normal[1], dy)),
                                     _mm_mul_pd(plane.normal[2], dz));
    // The "not" comparisons let NaN on, as the scalar tests do.
    __m128d met = _mm_and_pd(_mm_cmpnlt_pd(magnitude(denominator), _mm_set1_pd(PARALLEL_LIMIT)),
                             _mm_cmpnle_pd(_mm_mul_pd(plane.numerator, denominator), _mm_setzero_pd()));
    if (_mm_movemask_pd(met) == NO_LANE)
        return NO_LANE;
    __m128d t = as_float(_mm_div_pd(plane.numerator, denominator));
    met = _mm_and_pd(met, _mm_and_pd(_mm_cmpge_pd(t, _mm_set1_pd(HIT_T_MIN)), _mm_cmple_pd(t, _mm_set1_pd(SEGMENT_END))));
    return _mm_movemask_pd(met);
}

const int BOTH_LANES = (1 << BATCH_LANES) - 1;

// What the others past the point's share meet, tested whole, lane by lane:
// `met` with the bits of the lanes they block added.
int others_met(const PointShare &share, const Vector3f *const dir[], int lanes, int met)
{
    const int ALL = (1 << lanes) - 1;
    float t;
    for (int32_t n = share.shared_others; n < list_batches.other_count && met != ALL; ++n) {
        const SceneObject &other = *list_batches.others[n].object;
        for (int i = 0; i < lanes; ++i)
            met |= object_hit_t(other, {share.point, *dir[i]}, &t) << i;
    }
    return met;
}

// The lowest `lanes` lights of *wanted, taken off it (the last one fills
// the lanes left), and the directions to them.
void take_group(uint32_t *wanted, const Vector3f to_light[], int lanes, int light[], const Vector3f *dir[])
{
    for (int i = 0; i < lanes; ++i) {
        light[i] = *wanted ? __builtin_ctz(*wanted) : light[i - 1];
        *wanted &= *wanted - 1;
        dir[i] = &to_light[light[i]];
    }
}

// A group's lane bits as bits of its lights.
uint32_t lights_met(int met, const int light[], int lanes)
{
    uint32_t bits = 0;
    for (int i = 0; i < lanes; ++i)
        bits |= (uint32_t)(met >> i & 1) << light[i];
    return bits;
}

// Which of two segments from the point something meets, as lane bits.
int lanes_blocked(const PointShare &share, const Vector3f *const dir[BATCH_LANES])
{
    __m128d dx = pair_of(dir[0]->x, dir[1]->x), dy = pair_of(dir[0]->y, dir[1]->y), dz = pair_of(dir[0]->z, dir[1]->z);
    DirectionParts d = direction_parts(dx, dy, dz);
    __m128d every_lane = _mm_castsi128_pd(_mm_set1_epi32(-1));
    int met = NO_LANE;
    double t[BATCH_LANES];
    for (int32_t n = 0; n < share.sphere_count; ++n) {
        met |= lanes_hit_t(share.spheres[n].o_minus_c, share.spheres[n].c, every_lane, d, t);
        if (met == BOTH_LANES)
            return met;
    }
    for (int32_t n = 0; n < share.plane_count; ++n) {
        met |= lanes_meet_plane(share.planes[n], dx, dy, dz);
        if (met == BOTH_LANES)
            return met;
    }
    return others_met(share, dir, BATCH_LANES, met);
}

}  // namespace

// The four-lane forms, compiled for AVX: the shared roots' template takes
// the unit of the place it is included in.
FOUR_LANE_UNIT
#include "trace/wide_sphere_roots.h"

namespace {

// The point's share again, in all four lanes.
struct WideSphere {
    __m256d o_minus_c[3];
    __m256d c;
};

struct WidePlane {
    __m256d normal[3];
    __m256d numerator;
};

struct WideShare {
    WideSphere spheres[MOST_BATCHES * BATCH_LANES];
    WidePlane planes[MOST_SHARED_PLANES];
};

WIDE_LANES void widen(const PointShare &share, WideShare *wide)
{
    for (int32_t n = 0; n < share.sphere_count; ++n) {
        for (int axis = 0; axis < 3; ++axis)
            wide->spheres[n].o_minus_c[axis] = twice_over(share.spheres[n].o_minus_c[axis]);
        wide->spheres[n].c = twice_over(share.spheres[n].c);
    }
    for (int32_t n = 0; n < share.plane_count; ++n) {
        for (int axis = 0; axis < 3; ++axis)
            wide->planes[n].normal[axis] = twice_over(share.planes[n].normal[axis]);
        wide->planes[n].numerator = twice_over(share.planes[n].numerator);
    }
}

const int WIDE = 4;
const int ALL_WIDE_LANES = (1 << WIDE) - 1;

// lanes_hit_t's yes or no, a segment in each of four lanes.
WIDE_LANES int wide_lanes_meet(const WideSphere &s, __m256d twice_d[3], const WideAlong<FourLanes> &along)
{
    __m256d b = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(twice_d[0], s.o_minus_c[0]),
                                            _mm256_mul_pd(twice_d[1], s.o_minus_c[1])),
                              _mm256_mul_pd(twice_d[2], s.o_minus_c[2]));
    return wide_sphere_roots<FourLanes>(b, s.c, along, nullptr);
}

// lanes_meet_plane in four lanes.
WIDE_LANES int wide_lanes_meet(const WidePlane &plane, __m256d dx, __m256d dy, __m256d dz)
{
    __m256d denominator = _mm256_add_pd(
        _mm256_add_pd(_mm256_mul_pd(plane.normal[0], dx), _mm256_mul_pd(plane.normal[1], dy)),
        _mm256_mul_pd(plane.normal[2], dz));
    __m256d met = _mm256_and_pd(
        _mm256_cmp_pd(magnitude(denominator), _mm256_set1_pd(PARALLEL_LIMIT), _CMP_NLT_UQ),
        _mm256_cmp_pd(_mm256_mul_pd(plane.numerator, denominator), _mm256_setzero_pd(), _CMP_NLE_UQ));
    if (_mm256_movemask_pd(met) == NO_LANE)
        return NO_LANE;
    __m256d t = as_float(_mm256_div_pd(plane.numerator, denominator));
    met = _mm256_and_pd(met, _mm256_and_pd(_mm256_cmp_pd(t, _mm256_set1_pd(HIT_T_MIN), _CMP_GE_OQ),
                                           _mm256_cmp_pd(t, _mm256_set1_pd(SEGMENT_END), _CMP_LE_OQ)));
    return _mm256_movemask_pd(met);
}

// lanes_blocked for four segments from the point.
WIDE_LANES int wide_lanes_blocked(const PointShare &share, const WideShare &wide, const Vector3f *const dir[WIDE])
{
    __m256d dx = _mm256_setr_pd(dir[0]->x, dir[1]->x, dir[2]->x, dir[3]->x);
    __m256d dy = _mm256_setr_pd(dir[0]->y, dir[1]->y, dir[2]->y, dir[3]->y);
    __m256d dz = _mm256_setr_pd(dir[0]->z, dir[1]->z, dir[2]->z, dir[3]->z);
    __m256d a = as_float(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)), _mm256_mul_pd(dz, dz)));
    __m256d two = _mm256_set1_pd(2.0);
    __m256d twice_d[3] = {_mm256_mul_pd(two, dx), _mm256_mul_pd(two, dy), _mm256_mul_pd(two, dz)};
    WideAlong<FourLanes> along = wide_along<FourLanes>(a);
    int met = NO_LANE;
    for (int32_t n = 0; n < share.sphere_count; ++n) {
        met |= wide_lanes_meet(wide.spheres[n], twice_d, along);
        if (met == ALL_WIDE_LANES)
            return met;
    }
    for (int32_t n = 0; n < share.plane_count; ++n) {
        met |= wide_lanes_meet(wide.planes[n], dx, dy, dz);
        if (met == ALL_WIDE_LANES)
            return met;
    }
    return others_met(share, dir, WIDE, met);
}

WIDE_LANES uint32_t wide_lights_blocked(const PointShare &share, const Vector3f to_light[], uint32_t wanted)
{
    WideShare wide;
    widen(share, &wide);
    uint32_t blocked = 0;
    while (wanted) {
        int light[WIDE];
        const Vector3f *dir[WIDE];
        take_group(&wanted, to_light, WIDE, light, dir);
        blocked |= lights_met(wide_lanes_blocked(share, wide, dir), light, WIDE);
    }
    return blocked;
}

}  // namespace
END_LANE_UNIT

uint32_t batched_lights_blocked(Vector3f point, const Vector3f to_light[], uint32_t wanted)
{
    if (wanted == 0)
        return 0;
    PointShare share;
    share_of_point(point, &share);
    // Two lights or fewer fill no more than two lanes. (With the two lowest
    // bits cleared, rather than a count: without POPCNT that is a call.)
    static_assert(BATCH_LANES == 2);
    uint32_t beyond_two = wanted & (wanted - 1);
    beyond_two &= beyond_two - 1;
    if (wide_lanes && beyond_two)
        return wide_lights_blocked(share, to_light, wanted);
    uint32_t blocked = 0;
    while (wanted) {
        int light[BATCH_LANES];
        const Vector3f *dir[BATCH_LANES];
        take_group(&wanted, to_light, BATCH_LANES, light, dir);
        blocked |= lights_met(lanes_blocked(share, dir), light, BATCH_LANES);
    }
    return blocked;
}

#else  // no vector unit that rounds as the scalar code: the plain walk

void build_list_batches() {}

const SceneObject *batched_nearest_hit(RaySegment, HitRecord *, const SurfaceMaterial **)
{
    return nullptr;
}

const SceneObject *batched_any_hit(RaySegment)
{
    return nullptr;
}

uint32_t batched_lights_blocked(Vector3f, const Vector3f[], uint32_t)
{
    return 0;
}

#endif

void free_list_batches()
{
    free(list_batches.spheres);
    free(list_batches.others);
    list_batches = {};
}
