// SPDX-License-Identifier: MIT
// The probes of lane_probes.h for one lane kind. Included by each probe
// unit inside its instruction set's unit, as the tracer's forms are.
#pragma once

#include "lane_probes.h"
#include "trace/kernels/lane_kinds.h"
#include "trace/kernels/plane_lanes.h"
#include "trace/kernels/sphere_lanes.h"

namespace {

// Runs the lane forms of the sphere and plane tests on a LaneCase, for a lane kind L. Each probe
// gathers the first L::COUNT lanes into registers, prepares the terms of the start and of the
// direction, and gets back a mask of hits with their t. A flag chooses between a segment per lane
// and sharing segment 0, wholly for spheres but only its origin for planes. The last template
// binds these choices into a KindProbes.
template <class L>
LaneAnswers probe_sphere(const LaneCase &c, bool one_segment)
{
    using Real = typename L::Real;
    // Eight doubles fill 64 bytes, so each row of origin_squares is aligned for the widest load
    // too. Entries from L::COUNT on stay unset.
    alignas(64) double centre_squares_of[PROBE_LANES], radius_squares[PROBE_LANES], origin_squares[3][PROBE_LANES];
    int live = 0;
    for (int k = 0; k < L::COUNT; ++k) {
        const SphereGeometry &s = c.sphere[k];
        const Vector3f &o = c.segment[one_segment ? 0 : k].origin;
        centre_squares_of[k] = centre_squares(s);
        // Widened before multiplying: the product of two floats fits a double exactly, so nothing
        // is rounded here.
        radius_squares[k] = (double)s.radius * s.radius;
        origin_squares[0][k] = (double)o.x * o.x;
        origin_squares[1][k] = (double)o.y * o.y;
        origin_squares[2][k] = (double)o.z * o.z;
        // A radius of 0 or -0 clears the lane's bit, so it cannot report a hit: radii 2, 0 give a
        // mask of 1.
        live |= (s.radius != 0.0f) << k;
    }
    auto at = [&](int k) -> const RaySegment & { return c.segment[one_segment ? 0 : k]; };
    const Real centre[3] = {L::widened([&](int k) { return c.sphere[k].center.x; }),
                            L::widened([&](int k) { return c.sphere[k].center.y; }),
                            L::widened([&](int k) { return c.sphere[k].center.z; })};
    const Real origin[3] = {L::widened([&](int k) { return at(k).origin.x; }),
                            L::widened([&](int k) { return at(k).origin.y; }),
                            L::widened([&](int k) { return at(k).origin.z; })};
    const Real squares[3] = {L::load(origin_squares[0]), L::load(origin_squares[1]), L::load(origin_squares[2])};
    const Real dir[3] = {L::widened([&](int k) { return at(k).dir.x; }),
                         L::widened([&](int k) { return at(k).dir.y; }),
                         L::widened([&](int k) { return at(k).dir.z; })};
    SphereLanesFrom<L> from =
        sphere_lanes_from<L>(centre, L::load(centre_squares_of), L::load(radius_squares), origin, squares);
    SphereLanesAlong<L> along =
        one_segment ? sphere_lanes_along<L>(sphere_test_terms(c.segment[0])) : sphere_lanes_along<L>(dir);
    LaneAnswers answers = {};
    // A lane must be live and have a direction that reaches: masks 3 and 1 leave lane 0 alone.
    answers.met = sphere_lanes_hit<L>(from, along, live & sphere_lanes_reaching(along), answers.t);
    return answers;
}

template <class L>
LaneAnswers probe_plane(const LaneCase &c, bool one_point)
{
    using Real = typename L::Real;
    auto origin_of = [&](int k) -> const Vector3f & { return c.segment[one_point ? 0 : k].origin; };
    const Real origin[3] = {L::widened([&](int k) { return origin_of(k).x; }),
                            L::widened([&](int k) { return origin_of(k).y; }),
                            L::widened([&](int k) { return origin_of(k).z; })};
    const Real dir[3] = {L::widened([&](int k) { return c.segment[k].dir.x; }),
                         L::widened([&](int k) { return c.segment[k].dir.y; }),
                         L::widened([&](int k) { return c.segment[k].dir.z; })};
    PlaneLanes<L> plane = plane_lanes<L>(c.plane);
    // The numerator depends on the plane and the origin, not the direction, so one shared origin
    // needs a single scalar value copied to all lanes.
    Real numerator = one_point ? L::all(plane_numerator(c.plane, c.segment[0].origin))
                               : plane_lanes_numerator<L>(c.plane, plane, origin);
    LaneAnswers answers = {};
    answers.met = plane_lanes_hit<L>(plane, numerator, dir, answers.t);
    return answers;
}

template <class L>
KindProbes probes_of()
{
    // Filled by position, so the order must follow the fields of KindProbes; the four share one
    // type, and a swap would still compile.
    return {L::COUNT, [](const LaneCase &c) { return probe_sphere<L>(c, false); },
            [](const LaneCase &c) { return probe_sphere<L>(c, true); },
            [](const LaneCase &c) { return probe_plane<L>(c, false); },
            [](const LaneCase &c) { return probe_plane<L>(c, true); }};
}

}  // namespace
