#include "trace/camera.h"

#include "base/frame.h"
#include "scene/scene_model.h"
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

// The segment through the point (x, y) of the image plane.
static RaySegment primary_ray_at(const CameraBasis &basis, float x, float y)
{
    // Scaled in camera space, then rotated into the world.
    Vector3f q = {stored_float((float)((double)x * RAY_REACH)), stored_float((float)((double)y * RAY_REACH)),
                  (float)((double)IMAGE_PLANE_DISTANCE * RAY_REACH)};
    const Vector3f &r = basis.right;
    const Vector3f &u = basis.up;
    const Vector3f &f = basis.forward;
    Vector3f dir = {(float)((double)q.x * r.x + (double)q.y * u.x + (double)q.z * f.x),
                    (float)((double)q.x * r.y + (double)q.y * u.y + (double)q.z * f.y),
                    (float)((double)q.x * r.z + (double)q.y * u.z + (double)q.z * f.z)};
    return {camera.position, dir};
}

RaySegment primary_ray_through(const CameraBasis &basis, int16_t px, int16_t py)
{
    return primary_ray_at(basis, image_plane_x(px), image_plane_y(py));
}

RaySegment primary_ray_for_pixel(int16_t px, int16_t py)
{
    return primary_ray_through(camera_basis(camera.position, camera.target), px, py);
}

void primary_rays_through(const CameraBasis &basis, int16_t px, int16_t step, int16_t count, int16_t py,
                          RaySegment segments[])
{
    float y = image_plane_y(py);  // the row's, once
    for (int16_t i = 0; i < count; ++i, px = (int16_t)(px + step))
        segments[i] = primary_ray_at(basis, image_plane_x(px), y);
}
