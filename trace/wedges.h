// SPDX-License-Identifier: MIT
// What the screen's tiles and the lights' cells are made of: the rays
// leaving one apex (the eye, a light) between two planes through it, and
// whether a ball may meet them. Conservative: a ball that passes is only
// not proved to miss.
#pragma once

#include <stdint.h>

#include "base/build_threads.h"
#include "base/vector.h"
#include "scene/scene_model.h"
#include "trace/object_runs.h"

// What a ball's radius is widened by. `radius_share`: the share of the
// square of the farthest distance between a segment's origin and the
// centre, and of r^2, by which rounding may grow r^2 in the sphere test
// (c, b and the discriminant are floats); `origin_share`: the same for the
// doubles' rounding of c's expanded sum, of |C|^2 + |O|^2 + r^2; `angle`:
// radians, for the rounding of a segment's direction and of the frame's
// axes, which are not quite orthogonal; `end_share`: the share of a
// segment's largest length by which its points may lie off the ray from
// the apex (a shadow segment's far end is the light only to rounding).
struct RoundingMargins {
    double radius_share;
    double origin_share;
    double angle;
    double end_share;
};

// The plane through the apex whose trace in one of the frame's planes has
// this slope (sideways over ahead), and the scale that makes
// (sideways - slope * ahead) a distance from it.
struct SlopePlane {
    double slope, scale;
};

SlopePlane slope_plane(double slope);

// The rays between two such planes, on the apex's forward side.
struct Wedge {
    SlopePlane low, high;
};

// A grid of rays from an apex: unit axes (two sideways, one ahead) and
// the wedges of its columns (along axis 0) and rows (along axis 1).
struct WedgeFace {
    double axis[3][3];
    const Wedge *wedges[2];
    int16_t counts[2];
};

// Where the rays start (or end), and for how long: segments reach at
// most `longest` from it (0: they start there), rounded as the margins
// say.
struct Apex {
    double at[3];
    double longest;
    RoundingMargins margins;
};

// The columns and rows of each face that a sphere may meet, conservatively
// (each wedge plane is tried on its own: a ball near the apex may pass
// both and still miss the wedge, which costs a test, never a hit); all of
// every face where it may hold the apex or a number is not finite.
void sphere_cells(const SphereGeometry &s, const Apex &apex, const WedgeFace faces[], int16_t face_count,
                  CellRect rects[]);
// The same for every object of the list, face_count rects an object in
// the list's order; planes, and whatever is not a sphere, on every cell.
// A long list is shared out among `threads`, where given.
void object_cells(const Apex &apex, const WedgeFace faces[], int16_t face_count, CellRect rects[],
                  const BuildThreads *threads = nullptr);

void to_doubles(Vector3f v, double out[3]);
double dot(const double a[3], const double b[3]);
