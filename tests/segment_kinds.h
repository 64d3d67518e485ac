// SPDX-License-Identifier: MIT
// The segments that stress the sphere test's rounding, for every test that
// holds a form of it to the reference: the index against the list walk,
// and each lane form lane by lane. A segment of each kind is drawn around
// a sphere the caller picks (some_sphere, called once or twice a segment).
#pragma once

#include <functional>
#include <random>
#include <string>

#include "base/vector.h"
#include "scene/scene_model.h"

// Every coordinate and radius scaled, then offset.
struct World {
    double scale;
    double offset;
};

// Ordinary, far from the origin, large throughout, tiny, tiny far away.
const int WORLD_COUNT = 5;
extern const World WORLDS[WORLD_COUNT];

// A sphere in -50..50 of radius 10^-3..10: sphere i negative where
// i % 5 == 4 and of radius 0 where i % 23 == 11.
SphereGeometry random_sphere(std::mt19937 &random, const World &w, int i);

// The scene file's line of a plain white sphere with this geometry, its
// numbers exact.
std::string white_sphere_line(const SphereGeometry &s);

Vector3f random_unit(std::mt19937 &random);

typedef std::function<const SphereGeometry &()> SpherePicker;

// One segment of a randomly chosen kind: anywhere; along an axis or in an
// axis plane; from a sphere's surface, tangents included; from inside it;
// grazing it, and on past it; ending right at its surface; grazing where it
// touches its box; from one sphere's surface to another's.
RaySegment random_segment(std::mt19937 &random, const World &w, const SpherePicker &some_sphere);
