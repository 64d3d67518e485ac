// SPDX-License-Identifier: MIT
// A small scene's searches for a packet of segments, a segment in each
// lane of a lane kind: each sphere of the batches tried on all of them
// together, in each lane sphere_hit_t's operations in its order (and
// plane_hit_t's for the planes), so every answer is the list walk's to the
// bit.
//
// Included by each instruction set's own file, inside its unit (see
// kernels/lane_kinds.h). The headers below come first there, before the
// unit begins: an inline function of a header read inside it would be
// compiled for the unit.
#pragma once

#if defined(__SSE2__)
#include "trace/intersect.h"
#include "trace/kernels/lane_kinds.h"
#include "trace/kernels/lane_segments.h"
#include "trace/kernels/plane_lanes.h"
#include "trace/kernels/sphere_lanes.h"
#include "trace/list_batches.h"

namespace {

const int NO_LANE = 0;

// The packet's segments, a lane each: what the sphere and plane tests take
// from them.
template <class L>
struct PacketColumns {
    typename L::Real origin[3];
    typename L::Real origin_squares[3];  // each coordinate squared in double
    typename L::Real dir[3];
    SphereLanesAlong<L> along;
    int reaching;  // the lanes whose segment has a != 0
};

template <class L>
void packet_terms(PacketColumns<L> *p)
{
    for (int k = 0; k < 3; ++k)
        p->origin_squares[k] = p->origin[k] * p->origin[k];
    p->along = sphere_lanes_along<L>(p->dir);
    p->reaching = sphere_lanes_reaching(p->along);
}

// Gathered as floats and widened at once: exact, and fewer steps than
// widening each.
template <class L>
PacketColumns<L> packet_columns(const RaySegment s[L::COUNT])
{
    static constexpr float Vector3f::*AXES[3] = {&Vector3f::x, &Vector3f::y, &Vector3f::z};
    PacketColumns<L> p;
    for (int k = 0; k < 3; ++k) {
        float Vector3f::*axis = AXES[k];
        p.origin[k] = L::widened([&](int lane) { return s[lane].origin.*axis; });
        p.dir[k] = L::widened([&](int lane) { return s[lane].dir.*axis; });
    }
    packet_terms(&p);
    return p;
}

// The columns of segments given as their coordinates' columns.
template <class L>
PacketColumns<L> packet_columns(const LaneSegments &columns)
{
    PacketColumns<L> p;
    for (int k = 0; k < 3; ++k) {
        p.origin[k] = L::load(columns.origin[k]);
        p.dir[k] = L::load(columns.dir[k]);
        // Through registers: a plain copy is made in halves, which the
        // loads of whole registers then wait for.
        asm("" : "+x"(p.origin[k]), "+x"(p.dir[k]));
    }
    packet_terms(&p);
    return p;
}

// Sphere i of batch b on the packet: bit k set when lane k's segment meets
// it, its t in t[k]. The sphere has a radius other than 0.
template <class L>
LANE_KERNEL int packet_meets_sphere(const PacketColumns<L> &p, const SphereBatch &b, int i, float t[L::COUNT])
{
    using Real = typename L::Real;
    const Real c[3] = {L::all(b.cx[i]), L::all(b.cy[i]), L::all(b.cz[i])};
    SphereLanesFrom<L> from = sphere_lanes_from<L>(c, L::all(b.centre_squares[i]), L::all(b.radius_squares[i]),
                                                   p.origin, p.origin_squares);
    return sphere_lanes_hit<L>(from, p.along, p.reaching, t);
}

// plane_hit_t for the packet: bit k set when lane k's segment meets the
// plane, its t in t[k].
template <class L>
int packet_meets_plane(const PacketColumns<L> &p, const PlaneGeometry &plane, float t[L::COUNT])
{
    PlaneLanes<L> lanes = plane_lanes<L>(plane);
    return plane_lanes_hit<L>(lanes, plane_lanes_numerator<L>(plane, lanes, p.origin), p.dir, t);
}

// Lane k's segment of p, as it was before widening.
template <class L>
RaySegment lane_segment(const PacketColumns<L> &p, int k)
{
    LaneSegments columns;
    for (int a = 0; a < 3; ++a) {
        L::store(columns.origin[a], p.origin[a]);
        L::store(columns.dir[a], p.dir[a]);
    }
    return column_segment(columns, k);
}

// What one of the others (a plane as a rule) meets of the packet, as lane
// bits, each lane's t in t[k].
template <class L>
int packet_meets_other(const PacketColumns<L> &p, const SceneObject &other, float t[L::COUNT])
{
    if (other.type == OBJECT_PLANE)
        return packet_meets_plane(p, other.plane, t);
    int met = NO_LANE;
    for (int k = 0; k < L::COUNT; ++k)
        met |= object_hit_t(other, lane_segment(p, k), &t[k]) << k;
    return met;
}

// The nearest of the list for the segments of s.
template <class L>
void packet_nearest(const RaySegment s[L::COUNT], BatchedNearest nearest[L::COUNT])
{
    PacketColumns<L> p = packet_columns<L>(s);
    for (int k = 0; k < L::COUNT; ++k)
        nearest[k] = {nullptr, 0.0f, 0};
    for (int32_t n = 0; n < list_batches.sphere_batches; ++n) {
        const SphereBatch &b = list_batches.spheres[n];
        for (int i = 0; i < BATCH_LANES; ++i) {
            if (b.radius[i] == 0.0)
                continue;  // meets nothing
            float t[L::COUNT];
            for (int met = packet_meets_sphere(p, b, i, t); met; met &= met - 1) {
                int k = __builtin_ctz(met);
                consider(&nearest[k], b.object[i], t[k], b.order[i]);
            }
        }
    }
    for (int32_t n = 0; n < list_batches.other_count; ++n) {
        const BatchedOther &o = list_batches.others[n];
        float t[L::COUNT];
        for (int met = packet_meets_other(p, *o.object, t); met; met &= met - 1) {
            int k = __builtin_ctz(met);
            consider(&nearest[k], o.object, t[k], o.order);
        }
    }
}

// Which of the segments of p anything meets, as lane bits.
template <class L>
int packet_blocked(const PacketColumns<L> &p)
{
    const int WHOLE_PACKET = (1 << L::COUNT) - 1;
    float t[L::COUNT];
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

}  // namespace
#endif
