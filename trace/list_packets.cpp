#include "trace/list_packets.h"

#include "trace/exact_lanes.h"
#include "trace/intersect.h"
#include "trace/list_batches.h"
#include "trace/wide_sphere_roots.h"

#if defined(__SSE2__)

namespace {

const int PACKET = 4;  // the doubles of one AVX register
const int NO_LANE = 0;

// The packet's segments, a lane each: what sphere_hit_t takes from them.
struct PacketColumns {
    __m256d origin[3];
    __m256d origin_squares[3];  // each coordinate squared in double
    __m256d dir[3];
    __m256d twice_dir[3];
    WideAlong along;
};

// Gathered as floats and widened at once: exact, and fewer steps than
// widening each.
WIDE_LANES __m256d column(const RaySegment s[PACKET], Vector3f RaySegment::*end, float Vector3f::*axis)
{
    return _mm256_cvtps_pd(_mm_setr_ps((s[0].*end).*axis, (s[1].*end).*axis, (s[2].*end).*axis, (s[3].*end).*axis));
}

// What the sphere tests take from the segments besides their coordinates.
WIDE_LANES void packet_terms(PacketColumns *p)
{
    __m256d two = _mm256_set1_pd(2.0);
    for (int k = 0; k < 3; ++k) {
        p->origin_squares[k] = _mm256_mul_pd(p->origin[k], p->origin[k]);
        p->twice_dir[k] = _mm256_mul_pd(two, p->dir[k]);
    }
    const __m256d *d = p->dir;
    __m256d a = as_float(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(d[0], d[0]), _mm256_mul_pd(d[1], d[1])),
                                       _mm256_mul_pd(d[2], d[2])));
    p->along = wide_along(a);
}

WIDE_LANES PacketColumns packet_columns(const RaySegment s[PACKET])
{
    static constexpr float Vector3f::*AXES[3] = {&Vector3f::x, &Vector3f::y, &Vector3f::z};
    PacketColumns p;
    for (int k = 0; k < 3; ++k) {
        p.origin[k] = column(s, &RaySegment::origin, AXES[k]);
        p.dir[k] = column(s, &RaySegment::dir, AXES[k]);
    }
    packet_terms(&p);
    return p;
}

// The columns of four segments given as their coordinates' columns.
WIDE_LANES PacketColumns packet_columns(const SegmentColumns &columns)
{
    PacketColumns p;
    for (int k = 0; k < 3; ++k) {
        p.origin[k] = _mm256_load_pd(columns.origin[k]);
        p.dir[k] = _mm256_load_pd(columns.dir[k]);
        // Through registers: a plain copy is made in halves, which the
        // loads of whole registers then wait for.
        asm("" : "+x"(p.origin[k]), "+x"(p.dir[k]));
    }
    packet_terms(&p);
    return p;
}

// Sphere i of batch b on the packet: bit k set when lane k's segment meets
// it, its t in t[k]. The sphere has a radius other than 0.
WIDE_LANES int packet_meets_sphere(const PacketColumns &p, const SphereBatch &b, int i, float t[PACKET])
{
    __m256d c[3] = {_mm256_set1_pd(b.cx[i]), _mm256_set1_pd(b.cy[i]), _mm256_set1_pd(b.cz[i])};
    // sphere_c: |C|^2 + ox^2 + oy^2 + oz^2 + 2 (-cx ox - cy oy - cz oz) - r^2
    __m256d cross = _mm256_sub_pd(_mm256_sub_pd(_mm256_mul_pd(negated(c[0]), p.origin[0]), _mm256_mul_pd(c[1], p.origin[1])),
                                  _mm256_mul_pd(c[2], p.origin[2]));
    __m256d sum = _mm256_add_pd(
        _mm256_add_pd(_mm256_add_pd(_mm256_set1_pd(b.centre_squares[i]), p.origin_squares[0]), p.origin_squares[1]),
        p.origin_squares[2]);
    __m256d cc = as_float(_mm256_sub_pd(_mm256_add_pd(sum, _mm256_mul_pd(_mm256_set1_pd(2.0), cross)),
                                        _mm256_set1_pd(b.radius_squares[i])));
    // b = 2D . (O - C)
    __m256d b_unrounded = _mm256_add_pd(
        _mm256_add_pd(_mm256_mul_pd(p.twice_dir[0], _mm256_sub_pd(p.origin[0], c[0])),
                      _mm256_mul_pd(p.twice_dir[1], _mm256_sub_pd(p.origin[1], c[1]))),
        _mm256_mul_pd(p.twice_dir[2], _mm256_sub_pd(p.origin[2], c[2])));
    return wide_sphere_roots(b_unrounded, cc, p.along, t);
}

// plane_hit_t for the packet: bit k set when lane k's segment meets the
// plane, its t in t[k].
WIDE_LANES int packet_meets_plane(const PacketColumns &p, const PlaneGeometry &plane, float t[PACKET])
{
    __m256d normal[3] = {_mm256_set1_pd(plane.normal.x), _mm256_set1_pd(plane.normal.y), _mm256_set1_pd(plane.normal.z)};
    __m256d point[3] = {_mm256_set1_pd(plane.point.x), _mm256_set1_pd(plane.point.y), _mm256_set1_pd(plane.point.z)};
    // plane_numerator: -(N . (O - P)), O - P rounded to float per axis
    __m256d v[3];
    for (int k = 0; k < 3; ++k)
        v[k] = as_float(_mm256_sub_pd(p.origin[k], point[k]));
    __m256d numerator = negated(_mm256_add_pd(
        _mm256_add_pd(_mm256_mul_pd(normal[0], v[0]), _mm256_mul_pd(normal[1], v[1])), _mm256_mul_pd(normal[2], v[2])));
    __m256d denominator = _mm256_add_pd(
        _mm256_add_pd(_mm256_mul_pd(normal[0], p.dir[0]), _mm256_mul_pd(normal[1], p.dir[1])), _mm256_mul_pd(normal[2], p.dir[2]));
    // The "not" comparisons let NaN on, as the scalar test does.
    __m256d met = _mm256_and_pd(
        _mm256_cmp_pd(magnitude(denominator), _mm256_set1_pd(PARALLEL_LIMIT), _CMP_NLT_UQ),
        _mm256_cmp_pd(_mm256_mul_pd(numerator, denominator), _mm256_setzero_pd(), _CMP_NLE_UQ));
    if (_mm256_movemask_pd(met) == NO_LANE)
        return NO_LANE;
    __m256d quotient = as_float(_mm256_div_pd(numerator, denominator));
    met = _mm256_and_pd(met, _mm256_and_pd(_mm256_cmp_pd(quotient, _mm256_set1_pd(HIT_T_MIN), _CMP_GE_OQ),
                                           _mm256_cmp_pd(quotient, _mm256_set1_pd(SEGMENT_END), _CMP_LE_OQ)));
    _mm_storeu_ps(t, _mm256_cvtpd_ps(quotient));
    return _mm256_movemask_pd(met);
}

// Lane k's segment of p, as it was before widening.
WIDE_LANES RaySegment lane_segment(const PacketColumns &p, int k)
{
    SegmentColumns columns;
    for (int a = 0; a < 3; ++a) {
        _mm256_store_pd(columns.origin[a], p.origin[a]);
        _mm256_store_pd(columns.dir[a], p.dir[a]);
    }
    return column_segment(columns, k);
}

// What one of the others (a plane as a rule) meets of the packet, as lane
// bits, each lane's t in t[k].
WIDE_LANES int packet_meets_other(const PacketColumns &p, const SceneObject &other, float t[PACKET])
{
    if (other.type == OBJECT_PLANE)
        return packet_meets_plane(p, other.plane, t);
    int met = NO_LANE;
    for (int k = 0; k < PACKET; ++k)
        met |= object_hit_t(other, lane_segment(p, k), &t[k]) << k;
    return met;
}

// The nearest of the list for the four segments of s.
WIDE_LANES void packet_nearest(const RaySegment s[PACKET], BatchedNearest nearest[PACKET])
{
    PacketColumns p = packet_columns(s);
    for (int k = 0; k < PACKET; ++k)
        nearest[k] = {nullptr, 0.0f, 0};
    for (int32_t n = 0; n < list_batches.sphere_batches; ++n) {
        const SphereBatch &b = list_batches.spheres[n];
        for (int i = 0; i < BATCH_LANES; ++i) {
            if (b.radius[i] == 0.0)
                continue;  // meets nothing
            float t[PACKET];
            for (int met = packet_meets_sphere(p, b, i, t); met; met &= met - 1) {
                int k = __builtin_ctz(met);
                consider(&nearest[k], b.object[i], t[k], b.order[i]);
            }
        }
    }
    for (int32_t n = 0; n < list_batches.other_count; ++n) {
        const BatchedOther &o = list_batches.others[n];
        float t[PACKET];
        for (int met = packet_meets_other(p, *o.object, t); met; met &= met - 1) {
            int k = __builtin_ctz(met);
            consider(&nearest[k], o.object, t[k], o.order);
        }
    }
}

const int WHOLE_PACKET = (1 << PACKET) - 1;

// Which of the four segments of p anything meets, as lane bits.
WIDE_LANES int packet_blocked(const PacketColumns &p)
{
    float t[PACKET];
    int met = NO_LANE;
    for (int32_t n = 0; n < list_batches.sphere_batches; ++n) {
        const SphereBatch &b = list_batches.spheres[n];
        for (int i = 0; i < BATCH_LANES; ++i) {
            if (b.radius[i] != 0.0)
                met |= packet_meets_sphere(p, b, i, t);
        }
        if (met == WHOLE_PACKET)
            return met;
    }
    for (int32_t n = 0; n < list_batches.other_count && met != WHOLE_PACKET; ++n)
        met |= packet_meets_other(p, *list_batches.others[n].object, t);
    return met;
}

WIDE_LANES int packet_blocked(const RaySegment s[PACKET])
{
    return packet_blocked(packet_columns(s));
}

// Segments first on of segments[], up to a packet, into s: how many. A
// short last packet repeats its last segment in the lanes left.
int fill_packet(const RaySegment segments[], int count, int first, RaySegment s[PACKET])
{
    int lanes = count - first < PACKET ? count - first : PACKET;
    for (int k = 0; k < PACKET; ++k)
        s[k] = segments[first + (k < lanes ? k : lanes - 1)];
    return lanes;
}

}  // namespace

void packet_any_hits(const RaySegment segments[], int count, bool met[])
{
    for (int first = 0; first < count; first += PACKET) {
        RaySegment s[PACKET];
        int lanes = fill_packet(segments, count, first, s);
        int blocked = packet_blocked(s);
        for (int k = 0; k < lanes; ++k)
            met[first + k] = blocked >> k & 1;
    }
}

WIDE_LANES int packet_blocked_columns(const SegmentColumns &columns)
{
    return packet_blocked(packet_columns(columns));
}

bool list_packets_serve()
{
    return list_batches.built && wide_lanes;
}

void packet_nearest_hits(const RaySegment segments[], int count, HitRecord hits[], const SceneObject *found[],
                         const SurfaceMaterial *surfaces[])
{
    for (int first = 0; first < count; first += PACKET) {
        RaySegment s[PACKET];
        int lanes = fill_packet(segments, count, first, s);
        BatchedNearest nearest[PACKET];
        packet_nearest(s, nearest);
        for (int k = 0; k < lanes; ++k) {
            const BatchedNearest &n = nearest[k];
            found[first + k] = n.object;
            if (n.object) {
                object_record(*n.object, s[k], n.t, &hits[first + k]);
                surfaces[first + k] = &n.object->material;
            }
        }
    }
}

#else  // one by one

void packet_nearest_hits(const RaySegment segments[], int count, HitRecord hits[], const SceneObject *found[],
                         const SurfaceMaterial *surfaces[])
{
    for (int i = 0; i < count; ++i)
        found[i] = batched_nearest_hit(segments[i], &hits[i], &surfaces[i]);
}

void packet_any_hits(const RaySegment segments[], int count, bool met[])
{
    for (int i = 0; i < count; ++i)
        met[i] = batched_any_hit(segments[i]) != nullptr;
}

int packet_blocked_columns(const SegmentColumns &columns)
{
    int met = 0;
    for (int k = 0; k < SEGMENT_COLUMNS; ++k)
        met |= (batched_any_hit(column_segment(columns, k)) != nullptr) << k;
    return met;
}

#endif
