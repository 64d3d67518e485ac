// SPDX-License-Identifier: MIT
#include "trace/camera.h"

#include "base/frame.h"
#include "scene/scene_model.h"
#include "trace/kernels/lane_kinds.h"
#include "trace/lane_forms.h"
#include "trace/unit_forms.h"
#include "trace/hit_record.h"

CameraBasis camera_basis(Vector3f position, Vector3f target)
{
    // A target equal to the position gives 0/0: NaN everywhere, and a NaN
    // segment meets nothing, so such a camera sees black.
    Vector3f f = vec_sub(target, position);
    f = vec_div(f, vec_length(f));
    Vector3f r = vec_cross(WORLD_UP, f);
    Vector3f u = vec_cross(f, r);
    return {r, u, f};
}

static float image_plane_x(int16_t px)
{
    return (float)((((double)px / xres) - 0.5) * 2.0 * aspect);
}

static float image_plane_y(int16_t py)
{
    return (float)((0.5 - ((double)py / yres)) * 2.0);
}

Vector3f image_plane_point(int16_t px, int16_t py)
{
    return {image_plane_x(px), image_plane_y(py), 0.0f};
}

// What a segment's sums take from its row alone: q.y's products with
// the up axis and q.z's with the forward one, each the product the sum
// would make.
struct RowShare {
    double up[3];
    double ahead[3];
};

static RowShare row_share(const CameraBasis &basis, float y)
{
    double qy = stored_float((float)((double)y * RAY_REACH));
    double qz = (float)((double)IMAGE_PLANE_DISTANCE * RAY_REACH);
    const Vector3f &u = basis.up;
    const Vector3f &f = basis.forward;
    return {{qy * u.x, qy * u.y, qy * u.z}, {qz * f.x, qz * f.y, qz * f.z}};
}

// The segment through the point (x, y) of the image plane, y's share
// given: scaled in camera space, then rotated into the world.
static void primary_ray_in_row(const CameraBasis &basis, const RowShare &row, float x, RaySegment *segment)
{
    double qx = stored_float((float)((double)x * RAY_REACH));
    const Vector3f &r = basis.right;
    segment->origin = camera.position;
    segment->dir = {(float)(qx * r.x + row.up[0] + row.ahead[0]), (float)(qx * r.y + row.up[1] + row.ahead[1]),
                    (float)(qx * r.z + row.up[2] + row.ahead[2])};
}

RaySegment primary_ray_through(const CameraBasis &basis, int16_t px, int16_t py)
{
    RaySegment segment;
    primary_ray_in_row(basis, row_share(basis, image_plane_y(py)), image_plane_x(px), &segment);
    return segment;
}

RaySegment primary_ray_for_pixel(int16_t px, int16_t py)
{
    return primary_ray_through(camera_basis(camera.position, camera.target), px, py);
}

#if defined(__SSE2__)
// A row's segments four at a time, a pixel in each double lane, with
// image_plane_x's and primary_ray_in_row's operations in their order; returns
// how many it made. Without it the divisions of one pixel after another
// are what the row waits on.
AVX_FUNCTION int16_t primary_rays_in_four(const CameraBasis &basis, int16_t px, int16_t step, int16_t count,
                                          float y, RaySegment segments[])
{
    const float Vector3f::*axes[3] = {&Vector3f::x, &Vector3f::y, &Vector3f::z};
    const RowShare row = row_share(basis, y);
    __m256d right[3], up[3], forward[3];
    for (int a = 0; a < 3; ++a) {
        right[a] = _mm256_set1_pd(basis.right.*axes[a]);
        up[a] = _mm256_set1_pd(row.up[a]);
        forward[a] = _mm256_set1_pd(row.ahead[a]);
    }
    __m256d width = _mm256_set1_pd(xres);
    __m256d half = _mm256_set1_pd(0.5), two = _mm256_set1_pd(2.0), aspects = _mm256_set1_pd(aspect);
    __m256d reach = _mm256_set1_pd(RAY_REACH);
    __m256d pixel = _mm256_setr_pd(px, px + step, px + 2 * step, px + 3 * step);
    __m256d next = _mm256_set1_pd(4 * step);
    int16_t i = 0;
    for (; i + 4 <= count; i = (int16_t)(i + 4), pixel = _mm256_add_pd(pixel, next)) {
        __m256d x = FourLanes::as_float(_mm256_mul_pd(
            _mm256_mul_pd(_mm256_sub_pd(_mm256_div_pd(pixel, width), half), two), aspects));
        __m256d qx = FourLanes::as_float(_mm256_mul_pd(x, reach));
        __m128 dir[4];  // lane k of dir[a]: axis a of pixel k's direction
        for (int a = 0; a < 3; ++a)
            dir[a] = _mm256_cvtpd_ps(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(qx, right[a]), up[a]), forward[a]));
        dir[3] = _mm_setzero_ps();
        _MM_TRANSPOSE4_PS(dir[0], dir[1], dir[2], dir[3]);  // now dir[k]: pixel k's x, y, z
        for (int k = 0; k < 4; ++k) {
            RaySegment &s = segments[i + k];
            s.origin = camera.position;
            _mm_storel_pi((__m64 *)&s.dir.x, dir[k]);
            _mm_store_ss(&s.dir.z, _mm_movehl_ps(dir[k], dir[k]));
        }
    }
    return i;
}
#endif

void primary_rays_through(const CameraBasis &basis, int16_t px, int16_t step, int16_t count, int16_t py,
                          RaySegment segments[])
{
    float y = image_plane_y(py);  // the row's, once
    int16_t i = 0;
#if defined(__SSE2__)
    i = lane_forms.primary_rays(basis, px, step, count, y, segments);
    px = (int16_t)(px + i * step);
#endif
    const RowShare row = row_share(basis, y);
    for (; i < count; ++i, px = (int16_t)(px + step))
        primary_ray_in_row(basis, row, image_plane_x(px), &segments[i]);
}
