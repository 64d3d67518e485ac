// SPDX-License-Identifier: MIT
// A Whitted tracer with lumo16's model over Embree 3's spheres: the yardstick
// for lumo16's own index on one core. The camera, the light terms, the
// shading sums and the depth limit are lumo16's own functions; only the
// search for the nearest hit and the shadow tests are Embree's (spheres as
// points with radii; planes, which no tree bounds, tested as lumo16 tests
// them). Primary rays go to Embree one at a time or in packets of eight
// neighbours in a row; reflected and shadow rays one at a time.
//
// usage: lumo16_embree SCENE [--packet 1|8] [--size WxH]
// prints the CPU seconds of reading and building, of the render, and a sum
// of the picture's channels (the same scene gives the same sum).
#include <embree3/rtcore.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

#include "base/frame.h"
#include "bench_support.h"
#include "scene/scene_model.h"
#include "trace/camera.h"
#include "trace/intersect.h"
#include "trace/lane_forms.h"
#include "trace/shade.h"

namespace {

const int PACKET = 8;

struct Tracer {
    RTCDevice device;
    RTCScene scene;
    std::vector<const SceneObject *> spheres;  // by Embree's primitive number
    std::vector<const SceneObject *> planes;
};

Tracer tracer;

double cpu_seconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

void build_tracer()
{
    tracer.device = rtcNewDevice("threads=1");
    tracer.scene = rtcNewScene(tracer.device);
    for (const SceneObject *o = first_object(); o; o = o->next)
        (o->type == OBJECT_SPHERE ? tracer.spheres : tracer.planes).push_back(o);
    if (!tracer.spheres.empty()) {
        RTCGeometry geometry = rtcNewGeometry(tracer.device, RTC_GEOMETRY_TYPE_SPHERE_POINT);
        float *points = (float *)rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT4,
                                                         4 * sizeof(float), tracer.spheres.size());
        for (size_t i = 0; i < tracer.spheres.size(); ++i) {
            const SphereGeometry &s = tracer.spheres[i]->sphere;
            float point[4] = {s.center.x, s.center.y, s.center.z, s.radius};
            memcpy(points + 4 * i, point, sizeof point);
        }
        rtcCommitGeometry(geometry);
        rtcAttachGeometry(tracer.scene, geometry);
        rtcReleaseGeometry(geometry);
    }
    rtcCommitScene(tracer.scene);
}

RTCRay embree_ray(const RaySegment &s)
{
    RTCRay ray = {};
    ray.org_x = s.origin.x;
    ray.org_y = s.origin.y;
    ray.org_z = s.origin.z;
    ray.dir_x = s.dir.x;
    ray.dir_y = s.dir.y;
    ray.dir_z = s.dir.z;
    ray.tnear = (float)HIT_T_MIN;
    ray.tfar = (float)SEGMENT_END;
    ray.mask = ~0u;
    return ray;
}

// The nearer of Embree's sphere (t, or none) and the planes.
const SceneObject *nearest_with_planes(const RaySegment &s, const SceneObject *sphere, float *t)
{
    const SceneObject *nearest = sphere;
    for (const SceneObject *p : tracer.planes) {
        float plane_t;
        if (plane_hit_t(p->plane, s, &plane_t) && (!nearest || plane_t < *t)) {
            nearest = p;
            *t = plane_t;
        }
    }
    return nearest;
}

const SceneObject *nearest(const RaySegment &s, float *t)
{
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRayHit hit = {};
    hit.ray = embree_ray(s);
    hit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(tracer.scene, &context, &hit);
    const SceneObject *sphere = hit.hit.geomID == RTC_INVALID_GEOMETRY_ID ? nullptr : tracer.spheres[hit.hit.primID];
    *t = hit.ray.tfar;
    return nearest_with_planes(s, sphere, t);
}

bool blocked(const RaySegment &s)
{
    for (const SceneObject *p : tracer.planes) {
        float t;
        if (plane_hit_t(p->plane, s, &t))
            return true;
    }
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRay ray = embree_ray(s);
    rtcOccluded1(tracer.scene, &context, &ray);
    return ray.tfar < 0.0f;
}

Vector3f shade(const SceneObject &object, const RaySegment &s, float t, int16_t depth);

Vector3f cast(const RaySegment &s, int16_t depth)
{
    if (depth >= MAX_DEPTH)
        return BLACK;
    float t;
    const SceneObject *hit = nearest(s, &t);
    return hit ? shade(*hit, s, t, depth) : BLACK;
}

// lumo16's shading: ambient, each light that nothing blocks, the mirror.
Vector3f shade(const SceneObject &object, const RaySegment &s, float t, int16_t depth)
{
    HitRecord hit;
    object_record(object, s, t, &hit);
    const SurfaceMaterial &m = object.material;
    LightTerms terms;
    light_terms(m, hit, &terms);
    Vector3f colour = AMBIENT_COLOR;
    for (int16_t i = 0; i < light_table.count; ++i) {
        if (!(terms.lit >> i & 1) || blocked({hit.point, terms.to_light[i]}))
            continue;
        double base = terms.base[i];
        float specular = m.spec_power > 0.0f && base > 0.0 ? (float)pow(base, (double)m.spec_power) : 0.0f;
        colour = {(float)(((double)m.color.x * terms.diffuse[i] + specular) + colour.x),
                  (float)(((double)m.color.y * terms.diffuse[i] + specular) + colour.y),
                  (float)(((double)m.color.z * terms.diffuse[i] + specular) + colour.z)};
    }
    if (m.reflectivity > 0.0f) {
        Vector3f dir = {(float)((double)hit.reflect_dir.x * RAY_REACH), (float)((double)hit.reflect_dir.y * RAY_REACH),
                        (float)((double)hit.reflect_dir.z * RAY_REACH)};
        Vector3f mirrored = cast({hit.point, dir}, (int16_t)(depth + 1));
        colour = {(float)((double)m.reflectivity * mirrored.x + colour.x),
                  (float)((double)m.reflectivity * mirrored.y + colour.y),
                  (float)((double)m.reflectivity * mirrored.z + colour.z)};
    }
    return colour;
}

double sum_of(Vector3f c)
{
    return (double)c.x + c.y + c.z;
}

// Eight neighbours of a row at once for the primary rays.
double trace_packet(const CameraBasis &basis, int16_t x0, int16_t y)
{
    RaySegment segments[PACKET];
    RTCRayHit8 packet;
    alignas(32) int valid[PACKET];
    for (int i = 0; i < PACKET; ++i) {
        valid[i] = x0 + i < xres ? -1 : 0;
        segments[i] = primary_ray_through(basis, (int16_t)(valid[i] ? x0 + i : x0), y);
        RTCRay ray = embree_ray(segments[i]);
        packet.ray.org_x[i] = ray.org_x;
        packet.ray.org_y[i] = ray.org_y;
        packet.ray.org_z[i] = ray.org_z;
        packet.ray.dir_x[i] = ray.dir_x;
        packet.ray.dir_y[i] = ray.dir_y;
        packet.ray.dir_z[i] = ray.dir_z;
        packet.ray.tnear[i] = ray.tnear;
        packet.ray.tfar[i] = ray.tfar;
        packet.ray.time[i] = 0.0f;
        packet.ray.mask[i] = ~0u;
        packet.ray.id[i] = 0;
        packet.ray.flags[i] = 0;
        packet.hit.geomID[i] = RTC_INVALID_GEOMETRY_ID;
    }
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    rtcIntersect8(valid, tracer.scene, &context, &packet);
    double sum = 0.0;
    for (int i = 0; i < PACKET; ++i) {
        if (!valid[i])
            continue;
        const SceneObject *sphere =
            packet.hit.geomID[i] == RTC_INVALID_GEOMETRY_ID ? nullptr : tracer.spheres[packet.hit.primID[i]];
        float t = packet.ray.tfar[i];
        const SceneObject *hit = nearest_with_planes(segments[i], sphere, &t);
        if (hit)
            sum += sum_of(shade(*hit, segments[i], t, 0));
    }
    return sum;
}

double render(int packet)
{
    CameraBasis basis = camera_basis(camera.position, camera.target);
    double sum = 0.0;
    for (int16_t y = 0; y < yres; ++y) {
        for (int16_t x = 0; x < xres; x = (int16_t)(x + packet))
            sum += packet == 1 ? sum_of(cast(primary_ray_through(basis, x, y), 0)) : trace_packet(basis, x, y);
    }
    return sum;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s SCENE [--packet 1|8] [--size WxH]\n", argv[0]);
        return 2;
    }
    int packet = PACKET;
    int width = 320;
    int height = 240;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (!strcmp(argv[i], "--packet"))
            packet = atoi(argv[i + 1]) == 1 ? 1 : PACKET;
        else if (!strcmp(argv[i], "--size") && sscanf(argv[i + 1], "%dx%d", &width, &height) != 2)
            return 2;
    }
    double start = cpu_seconds();
    bench_load(argv[1], width, height);
    build_tracer();
    double built = cpu_seconds();
    double sum = render(packet);
    double done = cpu_seconds();
    printf("read+build %.6f render %.6f sum %.6f\n", built - start, done - built, sum);
    rtcReleaseScene(tracer.scene);
    rtcReleaseDevice(tracer.device);
    return 0;
}
