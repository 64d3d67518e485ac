// SPDX-License-Identifier: MIT
// A Whitted tracer with lumo16's model over Embree 3's spheres: the yardstick
// for lumo16's own index on one core. The camera, the light terms, the
// shading sums (trace/shading_sums.h) and the depth limit are lumo16's own functions; only the
// search for the nearest hit and the shadow tests are Embree's (spheres as
// points with radii; planes, which no tree bounds, tested as lumo16 tests
// them). Two forms: every ray to Embree one at a time (--packet 1), and
// Embree used as its documentation recommends (--packet 8): the primary
// rays of 4x2 pixels in a packet of eight marked coherent, the shadow
// segments of a packet's points to each light in a packet of eight, their
// mirrors' segments in packets of eight at each depth.
//
// usage: lumo16_embree SCENE [--packet 1|8] [--size WxH] [--check]
// prints the CPU seconds of reading and building, of the render, and a sum
// of the picture's channels (the same scene gives the same sum); --check
// then asks each packet's query again one ray at a time, and fails where
// more than one lane in MOST_DIFFERING finds another object or blocking
// (Embree's packet kernels round a hit's t otherwise than its one-ray
// kernels, which a grazing segment now and then shows).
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
#include "trace/shading_sums.h"

namespace {

const int PACKET = 8;

struct Tracer {
    RTCDevice device;
    RTCScene scene;
    std::vector<const SceneObject *> spheres;  // by Embree's primitive number
    std::vector<const SceneObject *> planes;
};

Tracer tracer;

// With --check, each packet query is asked again one ray at a time: how
// many lanes, and how many of them found another object (or blocking).
bool checking = false;
const long MOST_DIFFERING = 10000;
long lanes_checked = 0;
long lanes_differing = 0;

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

// Whether a plane blocks the segment: planes, which no tree bounds, are
// tested as lumo16 tests them, before Embree is asked.
bool blocked_by_planes(const RaySegment &s)
{
    float t;
    for (const SceneObject *p : tracer.planes)
        if (plane_hit_t(p->plane, s, &t))
            return true;
    return false;
}

bool blocked_one(const RaySegment &s)
{
    if (blocked_by_planes(s))
        return true;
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
    uint32_t blocked = 0;
    for (int16_t i = 0; i < light_table.count; ++i)
        if (terms.lit >> i & 1)
            blocked |= (uint32_t)blocked_one({hit.point, terms.to_light[i]}) << i;
    Vector3f colour = sum_lights(AMBIENT_COLOR, m, terms, blocked);
    if (m.reflectivity > 0.0f)
        colour = add_mirrored(colour, m.reflectivity, cast(mirror_segment(hit), (int16_t)(depth + 1)));
    return colour;
}

double sum_of(Vector3f c)
{
    return (double)c.x + c.y + c.z;
}

// A pixel's colour in the one-ray form.
Vector3f one_ray_colour(const CameraBasis &basis, int16_t x, int16_t y)
{
    return cast(primary_ray_through(basis, x, y), 0);
}

// The packet form: a packet's lanes, each a pixel of a 4x2 tile, followed
// depth by depth.
const int TILE_WIDTH = 4;
const int TILE_HEIGHT = PACKET / TILE_WIDTH;

void set_lane(RTCRay8 *rays, int k, const RaySegment &s)
{
    RTCRay ray = embree_ray(s);
    rays->org_x[k] = ray.org_x;
    rays->org_y[k] = ray.org_y;
    rays->org_z[k] = ray.org_z;
    rays->dir_x[k] = ray.dir_x;
    rays->dir_y[k] = ray.dir_y;
    rays->dir_z[k] = ray.dir_z;
    rays->tnear[k] = ray.tnear;
    rays->tfar[k] = ray.tfar;
    rays->time[k] = 0.0f;
    rays->mask[k] = ~0u;
    rays->id[k] = (unsigned)k;
    rays->flags[k] = 0;
}

// The nearest hit of each valid lane's segment; null where none.
void nearest_in_packet(const RaySegment segments[], const int valid[], bool coherent, const SceneObject *found[],
                       float t[])
{
    RTCRayHit8 packet;
    alignas(32) int lanes[PACKET];
    for (int k = 0; k < PACKET; ++k) {
        lanes[k] = valid[k];
        set_lane(&packet.ray, k, segments[k]);
        packet.hit.geomID[k] = RTC_INVALID_GEOMETRY_ID;
    }
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    if (coherent)
        context.flags = RTC_INTERSECT_CONTEXT_FLAG_COHERENT;
    rtcIntersect8(lanes, tracer.scene, &context, &packet);
    for (int k = 0; k < PACKET; ++k) {
        found[k] = nullptr;
        if (!valid[k])
            continue;
        const SceneObject *sphere =
            packet.hit.geomID[k] == RTC_INVALID_GEOMETRY_ID ? nullptr : tracer.spheres[packet.hit.primID[k]];
        t[k] = packet.ray.tfar[k];
        found[k] = nearest_with_planes(segments[k], sphere, &t[k]);
        if (checking) {
            float one_t;
            ++lanes_checked;
            lanes_differing += nearest(segments[k], &one_t) != found[k];
        }
    }
}

// Which of the valid lanes' segments something blocks: the planes first,
// as blocked() tests them, then the rest in one packet.
uint32_t blocked_in_packet(const RaySegment segments[], const int valid[])
{
    RTCRay8 rays;
    alignas(32) int lanes[PACKET];
    uint32_t by_planes = 0;
    for (int k = 0; k < PACKET; ++k) {
        bool by_plane = valid[k] && blocked_by_planes(segments[k]);
        by_planes |= (uint32_t)by_plane << k;
        lanes[k] = valid[k] && !by_plane ? -1 : 0;
        set_lane(&rays, k, segments[k]);
    }
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    rtcOccluded8(lanes, tracer.scene, &context, &rays);
    uint32_t blocked = by_planes;
    for (int k = 0; k < PACKET; ++k) {
        blocked |= (uint32_t)(lanes[k] && rays.tfar[k] < 0.0f) << k;
        if (checking && valid[k]) {
            ++lanes_checked;
            lanes_differing += blocked_one(segments[k]) != (bool)(blocked >> k & 1);
        }
    }
    return blocked;
}

// shade()'s lit colour (ambient and the lights nothing blocks) for each
// lane that met something, its shadow segments to each light a packet.
void light_packet(const SceneObject *const found[], const HitRecord hits[], Vector3f lit[])
{
    LightTerms terms[PACKET];
    uint32_t blocked[PACKET] = {};
    for (int k = 0; k < PACKET; ++k)
        if (found[k])
            light_terms(found[k]->material, hits[k], &terms[k]);
    for (int16_t i = 0; i < light_table.count; ++i) {
        RaySegment shadows[PACKET];
        int valid[PACKET];
        for (int k = 0; k < PACKET; ++k) {
            valid[k] = found[k] && (terms[k].lit >> i & 1) ? -1 : 0;
            shadows[k] = valid[k] ? RaySegment{hits[k].point, terms[k].to_light[i]} : RaySegment{};
        }
        uint32_t met = blocked_in_packet(shadows, valid);
        for (int k = 0; k < PACKET; ++k)
            blocked[k] |= (met >> k & 1) << i;
    }
    for (int k = 0; k < PACKET; ++k)
        lit[k] = found[k] ? sum_lights(AMBIENT_COLOR, found[k]->material, terms[k], blocked[k]) : AMBIENT_COLOR;
}

// A tile's colours, from its primary segments: each depth's lit colour
// and mirror share, summed from the deepest up as shade() sums them.
void trace_tile(const CameraBasis &basis, int16_t x0, int16_t y0, Vector3f colours[])
{
    RaySegment segments[PACKET];
    int valid[PACKET];
    for (int k = 0; k < PACKET; ++k) {
        int16_t x = (int16_t)(x0 + k % TILE_WIDTH), y = (int16_t)(y0 + k / TILE_WIDTH);
        valid[k] = x < xres && y < yres ? -1 : 0;
        segments[k] = valid[k] ? primary_ray_through(basis, x, y) : RaySegment{};
    }
    Vector3f lit[MAX_DEPTH][PACKET];
    float reflectivity[MAX_DEPTH][PACKET];
    bool met[MAX_DEPTH][PACKET] = {};
    for (int16_t depth = 0; depth < MAX_DEPTH; ++depth) {
        const SceneObject *found[PACKET];
        float t[PACKET];
        nearest_in_packet(segments, valid, depth == 0, found, t);
        HitRecord hits[PACKET];
        for (int k = 0; k < PACKET; ++k)
            if (found[k])
                object_record(*found[k], segments[k], t[k], &hits[k]);
        light_packet(found, hits, lit[depth]);
        bool any = false;
        for (int k = 0; k < PACKET; ++k) {
            met[depth][k] = found[k] != nullptr;
            reflectivity[depth][k] = found[k] ? found[k]->material.reflectivity : 0.0f;
            valid[k] = met[depth][k] && reflectivity[depth][k] > 0.0f ? -1 : 0;
            if (valid[k]) {
                segments[k] = mirror_segment(hits[k]);
                any = true;
            }
        }
        if (!any)
            break;
    }
    for (int k = 0; k < PACKET; ++k) {
        Vector3f colour = BLACK;  // what a mirror past the last depth sees
        for (int depth = MAX_DEPTH - 1; depth >= 0; --depth) {
            if (!met[depth][k]) {
                colour = BLACK;
                continue;
            }
            float r = reflectivity[depth][k];
            colour = r > 0.0f ? add_mirrored(lit[depth][k], r, colour) : lit[depth][k];
        }
        colours[k] = colour;
    }
}

// The picture in either form, a colour a pixel, row by row.
std::vector<Vector3f> render(int packet)
{
    CameraBasis basis = camera_basis(camera.position, camera.target);
    std::vector<Vector3f> picture((size_t)xres * (size_t)yres);
    if (packet == 1) {
        for (int16_t y = 0; y < yres; ++y)
            for (int16_t x = 0; x < xres; ++x)
                picture[(size_t)y * xres + x] = one_ray_colour(basis, x, y);
        return picture;
    }
    for (int16_t y = 0; y < yres; y = (int16_t)(y + TILE_HEIGHT))
        for (int16_t x = 0; x < xres; x = (int16_t)(x + TILE_WIDTH)) {
            Vector3f colours[PACKET];
            trace_tile(basis, x, y, colours);
            for (int k = 0; k < PACKET; ++k) {
                int px = x + k % TILE_WIDTH, py = y + k / TILE_WIDTH;
                if (px < xres && py < yres)
                    picture[(size_t)py * xres + px] = colours[k];
            }
        }
    return picture;
}

double sum_of(const std::vector<Vector3f> &picture)
{
    double sum = 0.0;
    for (const Vector3f &c : picture)
        sum += sum_of(c);
    return sum;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s SCENE [--packet 1|8] [--size WxH] [--check]\n", argv[0]);
        return 2;
    }
    int packet = PACKET;
    int width = 320;
    int height = 240;
    bool check = false;
    for (int i = 2; i < argc; ++i) {
        if (!strcmp(argv[i], "--check"))
            check = true;
        else if (i + 1 < argc && !strcmp(argv[i], "--packet"))
            packet = atoi(argv[++i]) == 1 ? 1 : PACKET;
        else if (i + 1 < argc && !strcmp(argv[i], "--size")) {
            if (sscanf(argv[++i], "%dx%d", &width, &height) != 2)
                return 2;
        } else
            return 2;
    }
    double start = cpu_seconds();
    bench_load(argv[1], width, height);
    build_tracer();
    double built = cpu_seconds();
    std::vector<Vector3f> picture = render(packet);
    double done = cpu_seconds();
    printf("read+build %.6f render %.6f sum %.6f\n", built - start, done - built, sum_of(picture));
    if (check) {
        checking = true;
        render(PACKET);
        printf("check: %ld lanes, %ld of them met another object than one ray does\n", lanes_checked,
               lanes_differing);
        if (lanes_differing * MOST_DIFFERING > lanes_checked)
            return 1;
    }
    rtcReleaseScene(tracer.scene);
    rtcReleaseDevice(tracer.device);
    return 0;
}
