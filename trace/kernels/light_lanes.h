// SPDX-License-Identifier: MIT
// The light terms in the double lanes of a lane kind, a shaded point and a
// light in each lane: light_terms_one_by_one's arithmetic and settle's
// rules, lane by lane, so every lane answers as it does, to the bit. Its
// callers: the light terms of one point, its lights in the lanes, and of
// points side by side (shade.cpp through lane_forms.h).
//
// Included inside the unit of the kinds it serves, as sphere_lanes.h is.
#pragma once

#if defined(__SSE2__)
#include "trace/kernels/lane_kinds.h"
#include "trace/kernels/lane_segments.h"
#include "trace/kernels/light_terms.h"

namespace {

// A vector, each coordinate in the lanes: the same value in each, or one
// a lane.
template <class L>
struct LaneVectors {
    typename L::Real x, y, z;
};

template <class L>
LaneVectors<L> broadcast(Vector3f v)
{
    return {L::all(v.x), L::all(v.y), L::all(v.z)};
}

// Lane k holds the vector vector_of(k).
template <class L, typename VectorOf>
LaneVectors<L> lane_vectors(VectorOf vector_of)
{
    return {L::widened([&](int k) { return vector_of(k).x; }), L::widened([&](int k) { return vector_of(k).y; }),
            L::widened([&](int k) { return vector_of(k).z; })};
}

// Lanes 2k and 2k + 1 both hold the vector vector_of(k).
template <class L, typename VectorOf>
LaneVectors<L> paired_vectors(VectorOf vector_of)
{
    return {L::paired([&](int k) { return vector_of(k).x; }), L::paired([&](int k) { return vector_of(k).y; }),
            L::paired([&](int k) { return vector_of(k).z; })};
}

// a . b in each lane, summed left to right as vec_dot does.
template <class L>
typename L::Real dot(const LaneVectors<L> &a, const LaneVectors<L> &b)
{
    return (a.x * b.x + a.y * b.y) + a.z * b.z;
}

// A light's raw terms and settle's rules, for the point and light of each
// lane.
template <class L>
struct LightLanes {
    LaneVectors<L> to_light;  // each lane a float's value
    typename L::Real diffuse, base;
    typename L::Mask lit;
};

template <class L>
LightLanes<L> light_lanes(const LaneVectors<L> &point, const LaneVectors<L> &normal, const LaneVectors<L> &mirror,
                          const LaneVectors<L> &light, typename L::Mask highlight, typename L::Mask dark_adds)
{
    using Real = typename L::Real;
    using Mask = typename L::Mask;
    LightLanes<L> r;
    LaneVectors<L> &t = r.to_light;
    t = {L::as_float(light.x - point.x), L::as_float(light.y - point.y), L::as_float(light.z - point.z)};
    Real length = L::as_float(L::root(dot(t, t)));
    // A length of 0 makes NaNs here, which the masks below clear.
    LaneVectors<L> l = {L::as_float(t.x / length), L::as_float(t.y / length), L::as_float(t.z / length)};
    Real zero = L::zero();
    Mask has_length = L::differ(length, zero);
    Real diffuse = L::as_float(dot(normal, l));
    r.diffuse = L::kept(L::both(L::above(diffuse, zero), has_length), diffuse);
    Real base = dot(mirror, l);
    r.base = L::kept(L::both(L::above(base, zero), L::both(highlight, has_length)), base);
    Mask adds = L::either(L::differ(r.diffuse, zero), L::differ(r.base, zero));
    r.lit = L::both(has_length, L::either(adds, dark_adds));
    return r;
}

// The lanes each a float's value, as floats.
template <class L>
void store_vectors(const LaneVectors<L> &v, Vector3f to[L::COUNT])
{
    alignas(64) double x[L::COUNT], y[L::COUNT], z[L::COUNT];
    L::store(x, v.x);
    L::store(y, v.y);
    L::store(z, v.z);
    for (int k = 0; k < L::COUNT; ++k)
        to[k] = {(float)x[k], (float)y[k], (float)z[k]};
}

template <class L>
typename L::Mask lanes_where(bool yes)
{
    return L::from_bits(yes ? (1 << L::COUNT) - 1 : 0);
}

// light_terms with the lights in the lanes, L::COUNT at a time.
template <class L>
void lights_in_lanes(const SurfaceMaterial &m, const HitRecord &hit, LightTerms *terms)
{
    static_assert(MAX_LIGHTS % L::COUNT == 0);
    LitSurface s = lit_surface(m);
    LaneVectors<L> point = broadcast<L>(hit.point), normal = broadcast<L>(hit.normal);
    LaneVectors<L> mirror = broadcast<L>(hit.reflect_dir);
    typename L::Mask highlight = lanes_where<L>(s.highlight), dark_adds = lanes_where<L>(!s.finite_color);
    const Vector3f *lights = light_table.lights;
    int16_t count = light_table.count;
    terms->lit = 0;
    for (int16_t i = 0; i < count; i += L::COUNT) {
        // Lanes past the last light repeat it; what they write lies past the
        // count, inside the arrays, and is never read.
        LaneVectors<L> light = lane_vectors<L>([&](int k) { return lights[i + k < count ? i + k : count - 1]; });
        LightLanes<L> r = light_lanes(point, normal, mirror, light, highlight, dark_adds);
        L::store_floats(&terms->diffuse[i], r.diffuse);
        L::store(&terms->base[i], r.base);
        terms->lit |= (uint32_t)L::bits(r.lit) << i;
        store_vectors(r.to_light, &terms->to_light[i]);
    }
    terms->lit &= (1u << count) - 1;
}

// Points side by side where one or two lights leave lanes idle: point k in
// lanes 2k and 2k + 1, with lights 0 and count - 1; lanes past the points
// repeat the last. The shadow segments go to *shadows, lane 2k + i point
// k's to light i, in place of the terms' to_light.
static_assert(LANES_PER_POINT == 2, "a point's lanes are a pair (paired_vectors)");

template <class L>
void points_in_lanes(int points, const SurfaceMaterial *const m[], const HitRecord *const hit[],
                     LightTerms *const terms[], LaneSegments *shadows)
{
    static_assert(L::COUNT <= MOST_PACKET_LANES, "the shadows' columns hold every lane");
    auto held = [points](int k) { return k < points ? k : points - 1; };  // point k's, or the last's
    auto hit_of = [&](int k) { return hit[held(k)]; };
    const int BOTH_LANES = (1 << LANES_PER_POINT) - 1;
    int highlights = 0, dark = 0;
    for (int k = 0; k < L::COUNT / LANES_PER_POINT; ++k) {
        LitSurface s = lit_surface(*m[held(k)]);
        highlights |= (s.highlight ? BOTH_LANES : 0) << (LANES_PER_POINT * k);
        dark |= (s.finite_color ? 0 : BOTH_LANES) << (LANES_PER_POINT * k);
    }
    int16_t count = light_table.count;
    const Vector3f &first = light_table.lights[0], &last = light_table.lights[count - 1];
    LaneVectors<L> light = lane_vectors<L>([&](int lane) { return lane % LANES_PER_POINT ? last : first; });
    LaneVectors<L> point = paired_vectors<L>([&](int k) { return hit_of(k)->point; });
    LightLanes<L> r = light_lanes(point, paired_vectors<L>([&](int k) { return hit_of(k)->normal; }),
                                  paired_vectors<L>([&](int k) { return hit_of(k)->reflect_dir; }), light,
                                  L::from_bits(highlights), L::from_bits(dark));
    const LaneVectors<L> *ends[2] = {&point, &r.to_light};
    double(*columns[2])[MOST_PACKET_LANES] = {shadows->origin, shadows->dir};
    for (int e = 0; e < 2; ++e) {
        L::store(columns[e][0], ends[e]->x);
        L::store(columns[e][1], ends[e]->y);
        L::store(columns[e][2], ends[e]->z);
    }
    alignas(64) double base[L::COUNT];
    alignas(32) float diffuse[L::COUNT];
    L::store(base, r.base);
    L::store_floats(diffuse, r.diffuse);
    uint32_t lit = (uint32_t)L::bits(r.lit);
    for (int k = 0; k < points; ++k) {
        // An only light fills both lanes of a point; the second writes past
        // the count, inside the arrays, and is never read.
        for (int i = 0; i < LANES_PER_POINT; ++i) {
            int lane = LANES_PER_POINT * k + i;
            terms[k]->diffuse[i] = diffuse[lane];
            terms[k]->base[i] = base[lane];
        }
        terms[k]->lit = (lit >> (LANES_PER_POINT * k)) & ((1u << count) - 1);
    }
}

}  // namespace
#endif
