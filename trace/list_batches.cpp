#include "trace/list_batches.h"

#include <math.h>
#include <stdlib.h>

#include "base/checked_alloc.h"
#include "trace/intersect.h"

ListBatches list_batches;

#if defined(__SSE2__)

#include <emmintrin.h>

namespace {

// A float result stored and read back, as the scalar test does with each
// of its float variables.
inline __m128d as_float(__m128d v)
{
    return _mm_cvtps_pd(_mm_cvtpd_ps(v));
}

// What sphere_hit_t works out from the segment's origin, for both lanes.
struct OriginParts {
    __m128d ox, oy, oz;
    __m128d ox2, oy2, oz2;  // each coordinate squared in double
};

// And from its direction.
struct DirectionParts {
    __m128d twice_dx, twice_dy, twice_dz;
    __m128d twice_a, four_a;  // a = |D|^2 rounded to float
    bool empty;               // a = 0: the segment meets nothing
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

DirectionParts direction_parts(Vector3f d)
{
    float a = (float)vec_dot(d, d);
    return {_mm_set1_pd(2.0f * (double)d.x),
            _mm_set1_pd(2.0f * (double)d.y),
            _mm_set1_pd(2.0f * (double)d.z),
            _mm_set1_pd(2.0f * (double)a),
            _mm_set1_pd(4.0f * (double)a),
            a == 0.0f};
}

const int NO_LANE = 0;

// -v, bit for bit (0 - v would turn -0 into +0).
inline __m128d negated(__m128d v)
{
    return _mm_xor_pd(v, _mm_set1_pd(-0.0));
}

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

// The rest of sphere_hit_t in two lanes: bit i set when sphere i is met,
// its t in t[i].
inline int batch_hit_t(const SphereBatch &s, const __m128d o_minus_c[3], __m128d cc, const DirectionParts &p,
                       double t[BATCH_LANES])
{
    __m128d b = _mm_add_pd(_mm_add_pd(_mm_mul_pd(p.twice_dx, o_minus_c[0]), _mm_mul_pd(p.twice_dy, o_minus_c[1])),
                           _mm_mul_pd(p.twice_dz, o_minus_c[2]));
    b = as_float(b);
    __m128d discriminant = as_float(_mm_sub_pd(_mm_mul_pd(b, b), _mm_mul_pd(p.four_a, cc)));
    // Not below 0 (NaN goes on, as there), and a radius other than 0.
    __m128d live = _mm_andnot_pd(_mm_cmplt_pd(discriminant, _mm_setzero_pd()),
                                 _mm_cmpneq_pd(_mm_load_pd(s.radius), _mm_setzero_pd()));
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
    if (d.empty)
        return;
    OriginParts o = origin_parts(segment.origin);
    for (int32_t n = 0; n < list_batches.sphere_batches; ++n) {
        const SphereBatch &b = list_batches.spheres[n];
        BatchTerms terms = batch_terms(b, o);
        double t[BATCH_LANES];
        int lanes = batch_hit_t(b, terms.o_minus_c, terms.c, d, t);
        for (int i = 0; lanes && i < BATCH_LANES; ++i) {
            if ((lanes & (1 << i)) && met(b, i, t[i]))
                return;
        }
    }
}

struct Nearest {
    const SceneObject *object;
    float t;
    int32_t order;
};

// The list walk's choice whatever the order of the tries: the smaller t,
// and on a tie the object nearer the list head.
void consider(Nearest *nearest, const SceneObject *object, float t, int32_t order)
{
    if (!nearest->object || t < nearest->t || (t == nearest->t && order < nearest->order))
        *nearest = {object, t, order};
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

const SceneObject *batched_nearest_hit(RaySegment segment, HitRecord *hit)
{
    Nearest nearest = {nullptr, 0.0f, 0};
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
    if (nearest.object)
        object_record(*nearest.object, segment, nearest.t, hit);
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

static void make_origin(BatchOrigin *from, Vector3f origin)
{
    OriginParts o = origin_parts(origin);
    for (int32_t n = 0; n < list_batches.sphere_batches; ++n) {
        BatchTerms terms = batch_terms(list_batches.spheres[n], o);
        for (int axis = 0; axis < 3; ++axis)
            from->o_minus_c[n][axis] = terms.o_minus_c[axis];
        from->c[n] = terms.c;
    }
    for (int32_t n = 0; n < list_batches.other_count && n < MOST_SHARED_OTHERS; ++n) {
        const SceneObject &other = *list_batches.others[n].object;
        if (other.type == OBJECT_PLANE)
            from->plane_numerators[n] = plane_numerator(other.plane, origin);
    }
    from->origin = origin;
    from->ready = true;
}

bool batched_blocked(BatchOrigin *from, RaySegment segment)
{
    if (!from->ready)
        make_origin(from, segment.origin);
    DirectionParts d = direction_parts(segment.dir);
    double t[BATCH_LANES];
    for (int32_t n = 0; !d.empty && n < list_batches.sphere_batches; ++n) {
        if (batch_hit_t(list_batches.spheres[n], from->o_minus_c[n], from->c[n], d, t))
            return true;
    }
    float plane_t;
    for (int32_t n = 0; n < list_batches.other_count; ++n) {
        const SceneObject &other = *list_batches.others[n].object;
        bool met = n < MOST_SHARED_OTHERS && other.type == OBJECT_PLANE
                       ? plane_hit_t_from(other.plane, from->plane_numerators[n], segment.dir, &plane_t)
                       : object_hit_t(other, segment, &plane_t);
        if (met)
            return true;
    }
    return false;
}

#else  // no vector unit that rounds as the scalar code: the plain walk

void build_list_batches() {}

const SceneObject *batched_nearest_hit(RaySegment, HitRecord *)
{
    return nullptr;
}

const SceneObject *batched_any_hit(RaySegment)
{
    return nullptr;
}

bool batched_blocked(BatchOrigin *, RaySegment)
{
    return false;
}

#endif

void free_list_batches()
{
    free(list_batches.spheres);
    free(list_batches.others);
    list_batches = {};
}
