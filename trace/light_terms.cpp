#include "trace/light_terms.h"

#include "trace/exact_lanes.h"

namespace {

bool finite(float v)
{
    return (double)v - v == 0.0;  // NaN for infinities and NaN
}

struct Surface {
    bool highlight;     // spec_power above 0
    bool finite_color;  // then a light whose factors are both 0 adds exactly nothing
};

Surface surface_of(const SurfaceMaterial &m)
{
    return {m.spec_power > 0.0f, finite(m.color.x) && finite(m.color.y) && finite(m.color.z)};
}

// The rules on a light's raw terms; the vector forms apply the same rules
// as lane masks.
void settle(LightTerms *terms, int16_t i, float length, float diffuse, double base, Surface s)
{
    terms->diffuse[i] = 0.0f;
    terms->base[i] = 0.0;
    // A light on the shaded point has no direction and lights nothing.
    if (length == 0.0f)
        return;
    if (!(diffuse > 0.0f))
        diffuse = 0.0f;
    if (!s.highlight || !(base > 0.0))
        base = 0.0;  // the highlight is then pow(0, power) = 0
    terms->diffuse[i] = diffuse;
    terms->base[i] = base;
    if (diffuse == 0.0f && base == 0.0 && s.finite_color)
        return;  // no shadow test needed
    terms->lit |= 1u << i;
}

}  // namespace

void light_terms_one_by_one(const SurfaceMaterial &m, const HitRecord &hit, LightTerms *terms)
{
    Surface s = surface_of(m);
    terms->lit = 0;
    for (int16_t i = 0; i < light_table.count; ++i) {
        Vector3f to_light = vec_sub(light_table.lights[i], hit.point);
        terms->to_light[i] = to_light;
        float length = vec_length(to_light);
        if (length == 0.0f) {
            settle(terms, i, length, 0.0f, 0.0, s);
            continue;
        }
        Vector3f l = vec_div(to_light, length);
        settle(terms, i, length, (float)vec_dot(hit.normal, l), vec_dot(hit.reflect_dir, l), s);
    }
}

#if defined(__SSE2__)

namespace {

struct Broadcast {
    __m128d x, y, z;
};

Broadcast broadcast(Vector3f v)
{
    return {_mm_set1_pd(v.x), _mm_set1_pd(v.y), _mm_set1_pd(v.z)};
}

// a . b in both lanes, summed left to right as vec_dot does.
__m128d dot(const Broadcast &a, __m128d x, __m128d y, __m128d z)
{
    return _mm_add_pd(_mm_add_pd(_mm_mul_pd(a.x, x), _mm_mul_pd(a.y, y)), _mm_mul_pd(a.z, z));
}

// Lights go in pairs: the last pair never reaches past the arrays.
const int PAIR = 2;
static_assert(MAX_LIGHTS % PAIR == 0);

}  // namespace

// Four lights at once: the same as the pairs below, lane by lane.
WIDE_LANES static void light_terms_wide(const SurfaceMaterial &m, const HitRecord &hit, LightTerms *terms);

void light_terms(const SurfaceMaterial &m, const HitRecord &hit, LightTerms *terms)
{
    if (wide_lanes && light_table.count > PAIR) {  // a pair or fewer fill no more than a pair of lanes
        light_terms_wide(m, hit, terms);
        return;
    }
    Surface s = surface_of(m);
    Broadcast point = broadcast(hit.point), normal = broadcast(hit.normal), mirror = broadcast(hit.reflect_dir);
    __m128d every_lane = _mm_castsi128_pd(_mm_set1_epi32(-1));
    __m128d highlight = s.highlight ? every_lane : _mm_setzero_pd();
    // Without a finite colour, factors of 0 may still add NaN.
    __m128d dark_adds = s.finite_color ? _mm_setzero_pd() : every_lane;
    const Vector3f *lights = light_table.lights;
    terms->lit = 0;
    for (int16_t i = 0; i < light_table.count; i += PAIR) {
        int16_t j = i + 1 < light_table.count ? (int16_t)(i + 1) : i;  // an odd last light in both lanes
        __m128d tx = as_float(_mm_sub_pd(pair_of(lights[i].x, lights[j].x), point.x));
        __m128d ty = as_float(_mm_sub_pd(pair_of(lights[i].y, lights[j].y), point.y));
        __m128d tz = as_float(_mm_sub_pd(pair_of(lights[i].z, lights[j].z), point.z));
        __m128d squares = _mm_add_pd(_mm_add_pd(_mm_mul_pd(tx, tx), _mm_mul_pd(ty, ty)), _mm_mul_pd(tz, tz));
        __m128d length = as_float(_mm_sqrt_pd(squares));
        // A length of 0 makes NaNs here, which the masks below clear.
        __m128d lx = as_float(_mm_div_pd(tx, length));
        __m128d ly = as_float(_mm_div_pd(ty, length));
        __m128d lz = as_float(_mm_div_pd(tz, length));
        // settle's rules, lane by lane; an odd last light's second lane
        // writes one entry past the count, which is never read.
        __m128d zero = _mm_setzero_pd();
        __m128d has_length = _mm_cmpneq_pd(length, zero);
        __m128d diffuse = as_float(dot(normal, lx, ly, lz));
        diffuse = _mm_and_pd(_mm_and_pd(_mm_cmpgt_pd(diffuse, zero), has_length), diffuse);
        __m128d base = dot(mirror, lx, ly, lz);
        base = _mm_and_pd(_mm_and_pd(_mm_cmpgt_pd(base, zero), _mm_and_pd(highlight, has_length)), base);
        __m128d adds = _mm_or_pd(_mm_cmpneq_pd(diffuse, zero), _mm_cmpneq_pd(base, zero));
        __m128d lit = _mm_and_pd(has_length, _mm_or_pd(adds, dark_adds));
        _mm_storel_pi((__m64 *)&terms->diffuse[i], _mm_movelh_ps(_mm_cvtpd_ps(diffuse), _mm_setzero_ps()));
        _mm_storeu_pd(&terms->base[i], base);
        terms->lit |= (uint32_t)_mm_movemask_pd(lit) << i;
        alignas(16) double x[PAIR], y[PAIR], z[PAIR];
        _mm_store_pd(x, tx);
        _mm_store_pd(y, ty);
        _mm_store_pd(z, tz);
        for (int lane = 0; lane < PAIR; ++lane)  // each lane holds a float's value: exact casts
            terms->to_light[i + lane] = {(float)x[lane], (float)y[lane], (float)z[lane]};
    }
    terms->lit &= (1u << light_table.count) - 1;
}

namespace {

// A vector, each coordinate in four lanes: the same value in each, or one
// a lane.
struct WideColumns {
    __m256d x, y, z;
};

WIDE_LANES WideColumns wide_broadcast(Vector3f v)
{
    return {_mm256_set1_pd(v.x), _mm256_set1_pd(v.y), _mm256_set1_pd(v.z)};
}

WIDE_LANES __m256d dot(const WideColumns &a, __m256d x, __m256d y, __m256d z)
{
    return _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(a.x, x), _mm256_mul_pd(a.y, y)), _mm256_mul_pd(a.z, z));
}

// The pairs' arithmetic and settle's rules for a shaded point and a light in
// each lane.
struct WideLightLanes {
    __m256d tx, ty, tz;  // to the light, each lane a float's value
    __m256d diffuse, base, lit;
};

WIDE_LANES WideLightLanes wide_light_lanes(const WideColumns &point, const WideColumns &normal,
                                           const WideColumns &mirror, const WideColumns &light, __m256d highlight,
                                           __m256d dark_adds)
{
    WideLightLanes r;
    r.tx = as_float(_mm256_sub_pd(light.x, point.x));
    r.ty = as_float(_mm256_sub_pd(light.y, point.y));
    r.tz = as_float(_mm256_sub_pd(light.z, point.z));
    __m256d squares =
        _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(r.tx, r.tx), _mm256_mul_pd(r.ty, r.ty)), _mm256_mul_pd(r.tz, r.tz));
    __m256d length = as_float(_mm256_sqrt_pd(squares));
    __m256d lx = as_float(_mm256_div_pd(r.tx, length));
    __m256d ly = as_float(_mm256_div_pd(r.ty, length));
    __m256d lz = as_float(_mm256_div_pd(r.tz, length));
    __m256d zero = _mm256_setzero_pd();
    __m256d has_length = _mm256_cmp_pd(length, zero, _CMP_NEQ_UQ);
    __m256d diffuse = as_float(dot(normal, lx, ly, lz));
    r.diffuse = _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(diffuse, zero, _CMP_GT_OQ), has_length), diffuse);
    __m256d base = dot(mirror, lx, ly, lz);
    r.base = _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(base, zero, _CMP_GT_OQ), _mm256_and_pd(highlight, has_length)),
                           base);
    __m256d adds = _mm256_or_pd(_mm256_cmp_pd(r.diffuse, zero, _CMP_NEQ_UQ), _mm256_cmp_pd(r.base, zero, _CMP_NEQ_UQ));
    r.lit = _mm256_and_pd(has_length, _mm256_or_pd(adds, dark_adds));
    return r;
}

WIDE_LANES __m256d lanes_where(bool yes)
{
    return yes ? every_wide_lane() : _mm256_setzero_pd();
}

const int WIDE = 4;
static_assert(MAX_LIGHTS % WIDE == 0);

}  // namespace

WIDE_LANES static void light_terms_wide(const SurfaceMaterial &m, const HitRecord &hit, LightTerms *terms)
{
    Surface s = surface_of(m);
    WideColumns point = wide_broadcast(hit.point), normal = wide_broadcast(hit.normal);
    WideColumns mirror = wide_broadcast(hit.reflect_dir);
    __m256d highlight = lanes_where(s.highlight), dark_adds = lanes_where(!s.finite_color);
    const Vector3f *lights = light_table.lights;
    int16_t count = light_table.count;
    terms->lit = 0;
    for (int16_t i = 0; i < count; i += WIDE) {
        // Lanes past the last light repeat it; what they write lies past the
        // count, inside the arrays, and is never read.
        const Vector3f *l[WIDE];
        for (int lane = 0; lane < WIDE; ++lane)
            l[lane] = &lights[i + lane < count ? i + lane : count - 1];
        WideColumns light = {_mm256_setr_pd(l[0]->x, l[1]->x, l[2]->x, l[3]->x),
                             _mm256_setr_pd(l[0]->y, l[1]->y, l[2]->y, l[3]->y),
                             _mm256_setr_pd(l[0]->z, l[1]->z, l[2]->z, l[3]->z)};
        WideLightLanes r = wide_light_lanes(point, normal, mirror, light, highlight, dark_adds);
        _mm_storeu_ps(&terms->diffuse[i], _mm256_cvtpd_ps(r.diffuse));
        _mm256_storeu_pd(&terms->base[i], r.base);
        terms->lit |= (uint32_t)_mm256_movemask_pd(r.lit) << i;
        alignas(32) double x[WIDE], y[WIDE], z[WIDE];
        _mm256_store_pd(x, r.tx);
        _mm256_store_pd(y, r.ty);
        _mm256_store_pd(z, r.tz);
        for (int lane = 0; lane < WIDE; ++lane)
            terms->to_light[i + lane] = {(float)x[lane], (float)y[lane], (float)z[lane]};
    }
    terms->lit &= (1u << count) - 1;
}

namespace {

// a in the lower half of the lanes, b in the upper.
WIDE_LANES __m256d halves(double a, double b)
{
    return _mm256_setr_pd(a, a, b, b);
}

WIDE_LANES WideColumns halves(Vector3f a, Vector3f b)
{
    return {halves(a.x, b.x), halves(a.y, b.y), halves(a.z, b.z)};
}

WIDE_LANES __m256d halves(bool a, bool b)
{
    return _mm256_castsi256_pd(_mm256_setr_epi64x(-(int64_t)a, -(int64_t)a, -(int64_t)b, -(int64_t)b));
}

}  // namespace

// Two shaded points at once, one in each half of the lanes, where one or
// two lights leave the other half idle: lights 0 and count - 1 in each half.
// With `shadows`, the shadow segments go there instead of to_light.
WIDE_LANES static void light_terms_two_wide(const SurfaceMaterial *const m[2], const HitRecord *const hit[2],
                                            LightTerms *const terms[2], SegmentColumns *shadows)
{
    Surface s[2] = {surface_of(*m[0]), surface_of(*m[1])};
    int16_t count = light_table.count;
    const Vector3f &first = light_table.lights[0], &last = light_table.lights[count - 1];
    WideColumns light = {_mm256_setr_pd(first.x, last.x, first.x, last.x),
                         _mm256_setr_pd(first.y, last.y, first.y, last.y),
                         _mm256_setr_pd(first.z, last.z, first.z, last.z)};
    WideColumns point = halves(hit[0]->point, hit[1]->point);
    WideLightLanes r = wide_light_lanes(point, halves(hit[0]->normal, hit[1]->normal),
                                        halves(hit[0]->reflect_dir, hit[1]->reflect_dir), light,
                                        halves(s[0].highlight, s[1].highlight),
                                        halves(!s[0].finite_color, !s[1].finite_color));
    alignas(32) double x[WIDE], y[WIDE], z[WIDE], base[WIDE];
    alignas(16) float diffuse[WIDE];
    if (shadows) {
        _mm256_store_pd(shadows->origin[0], point.x);
        _mm256_store_pd(shadows->origin[1], point.y);
        _mm256_store_pd(shadows->origin[2], point.z);
        _mm256_store_pd(shadows->dir[0], r.tx);
        _mm256_store_pd(shadows->dir[1], r.ty);
        _mm256_store_pd(shadows->dir[2], r.tz);
    } else {
        _mm256_store_pd(x, r.tx);
        _mm256_store_pd(y, r.ty);
        _mm256_store_pd(z, r.tz);
    }
    _mm256_store_pd(base, r.base);
    _mm_store_ps(diffuse, _mm256_cvtpd_ps(r.diffuse));
    uint32_t lit = (uint32_t)_mm256_movemask_pd(r.lit);
    for (int k = 0; k < 2; ++k) {
        // An only light fills both lanes of a half; the second writes past
        // the count, inside the arrays, and is never read.
        for (int i = 0; i < PAIR; ++i) {
            int lane = PAIR * k + i;
            if (!shadows)
                terms[k]->to_light[i] = {(float)x[lane], (float)y[lane], (float)z[lane]};
            terms[k]->diffuse[i] = diffuse[lane];
            terms[k]->base[i] = base[lane];
        }
        terms[k]->lit = (lit >> (PAIR * k)) & ((1u << count) - 1);
    }
}

void light_terms_of_two(const SurfaceMaterial *const m[2], const HitRecord *const hit[2], LightTerms *const terms[2])
{
    if (wide_lanes && light_table.count >= 1 && light_table.count <= PAIR) {
        light_terms_two_wide(m, hit, terms, nullptr);
        return;
    }
    light_terms(*m[0], *hit[0], terms[0]);
    light_terms(*m[1], *hit[1], terms[1]);
}

bool light_pairs_in_lanes()
{
    return wide_lanes && light_table.count == PAIR;
}

void light_terms_and_shadows_of_two(const SurfaceMaterial *const m[2], const HitRecord *const hit[2],
                                    LightTerms *const terms[2], SegmentColumns *shadows)
{
    light_terms_two_wide(m, hit, terms, shadows);
}

#else

void light_terms(const SurfaceMaterial &m, const HitRecord &hit, LightTerms *terms)
{
    light_terms_one_by_one(m, hit, terms);
}

void light_terms_of_two(const SurfaceMaterial *const m[2], const HitRecord *const hit[2], LightTerms *const terms[2])
{
    light_terms(*m[0], *hit[0], terms[0]);
    light_terms(*m[1], *hit[1], terms[1]);
}

bool light_pairs_in_lanes()
{
    return false;
}

// Never asked for here (light_pairs_in_lanes() is false); its answer is
// still the lanes', for two lights.
void light_terms_and_shadows_of_two(const SurfaceMaterial *const m[2], const HitRecord *const hit[2],
                                    LightTerms *const terms[2], SegmentColumns *shadows)
{
    light_terms_of_two(m, hit, terms);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 2; ++i)
            set_column_segment(shadows, 2 * k + i, {hit[k]->point, terms[k]->to_light[i]});
}

#endif
