// SPDX-License-Identifier: MIT
#include "trace/light_terms.h"

#include "trace/exact_lanes.h"
#include "trace/lane_forms.h"

namespace {

// The rules on a light's raw terms; the vector forms apply the same rules
// as lane masks.
void settle(LightTerms *terms, int16_t i, float length, float diffuse, double base, LitSurface s)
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
    LitSurface s = lit_surface(m);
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
const int FOUR = 4;  // the lanes of AVX

}  // namespace

void light_terms(const SurfaceMaterial &m, const HitRecord &hit, LightTerms *terms)
{
    // A pair or fewer fill no more than a pair of lanes, four no more than
    // four.
    if (eight_lanes && light_table.count > FOUR) {
        light_terms_in_eight(m, hit, terms);
        return;
    }
    if (wide_lanes && light_table.count > PAIR) {
        light_terms_in_four(m, hit, terms);
        return;
    }
    LitSurface s = lit_surface(m);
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

// One or two lights leave lanes idle: points side by side fill them.
static bool points_fill_lanes()
{
    return wide_lanes && light_table.count >= 1 && light_table.count <= PAIR;
}

int light_points_in_lanes()
{
    return points_fill_lanes() ? packet_lanes() / LANES_PER_POINT : 0;
}

void light_terms_and_shadows_in_lanes(int points, const SurfaceMaterial *const m[], const HitRecord *const hit[],
                                      LightTerms *const terms[], LaneSegments *shadows)
{
    if (eight_lanes)
        points_in_eight(points, m, hit, terms, shadows);
    else
        points_in_four(points, m, hit, terms, shadows);
}

#else

void light_terms(const SurfaceMaterial &m, const HitRecord &hit, LightTerms *terms)
{
    light_terms_one_by_one(m, hit, terms);
}

int light_points_in_lanes()
{
    return 0;
}

// Never asked for here (light_points_in_lanes() is 0); its answer is
// still the lanes', one point a lane pair.
void light_terms_and_shadows_in_lanes(int points, const SurfaceMaterial *const m[], const HitRecord *const hit[],
                                      LightTerms *const terms[], LaneSegments *shadows)
{
    for (int k = 0; k < points; ++k) {
        light_terms(*m[k], *hit[k], terms[k]);
        for (int i = 0; i < LANES_PER_POINT; ++i)  // an only light in both
            set_column_segment(shadows, LANES_PER_POINT * k + i,
                               {hit[k]->point, terms[k]->to_light[i < light_table.count ? i : 0]});
    }
}

#endif
