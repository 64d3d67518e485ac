// SPDX-License-Identifier: MIT
// Helpers shared by the tests: a fresh scene model from inline text, exact
// float comparison, and the image size globals.
#pragma once

#include <stdint.h>
#include <string.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/vector.h"
#include "trace/lane_forms.h"

// Frees whatever an earlier test read and starts from the empty model.
void reset_scene();
// reset_scene, then read_scene over `text`; returns what went to stderr.
std::string load_scene_text(const std::string &text);

// xres, yres and aspect as the program driver sets them.
void set_image_size(int16_t width, int16_t height);
// Allocates cleared frame rows for the current size (freed by the next call).
void allocate_test_frame();

inline uint32_t float_bits(float f)
{
    uint32_t b;
    memcpy(&b, &f, sizeof b);
    return b;
}

// Bit-for-bit equality: no tolerances anywhere in the tracer's tests.
inline ::testing::AssertionResult same_bits(Vector3f actual, Vector3f expected)
{
    if (float_bits(actual.x) == float_bits(expected.x) && float_bits(actual.y) == float_bits(expected.y) &&
        float_bits(actual.z) == float_bits(expected.z))
        return ::testing::AssertionSuccess();
    char text[200];
    snprintf(text, sizeof text, "(%.9g, %.9g, %.9g) != expected (%.9g, %.9g, %.9g)", actual.x, actual.y,
             actual.z, expected.x, expected.y, expected.z);
    return ::testing::AssertionFailure() << text;
}

inline ::testing::AssertionResult same_bits(float actual, float expected)
{
    if (float_bits(actual) == float_bits(expected))
        return ::testing::AssertionSuccess();
    char text[100];
    snprintf(text, sizeof text, "%.9g != expected %.9g", actual, expected);
    return ::testing::AssertionFailure() << text;
}

// The lane widths of the exact vector forms this machine runs, up to
// `most`: 2, then 4 where it has AVX and 8 where it has AVX-512 as well. A
// LaneWidth uses one until it goes out of scope.
inline std::vector<int> lane_widths(int most = 8)
{
    std::vector<int> widths = {2};
    for (int lanes : {4, 8})
        if (lanes <= most && lanes <= widest_lanes_here())
            widths.push_back(lanes);
    return widths;
}

struct LaneWidth {
    explicit LaneWidth(int lanes) { choose_lane_forms((int16_t)lanes); }
    LaneWidth(bool) = delete;  // a width, not a yes or no
    ~LaneWidth() { choose_lane_forms(widest_lanes_here()); }
};

// A powered-on emulated adapter with the fixed palette installed, the log
// going to a scratch file.
class FixedPaletteTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
