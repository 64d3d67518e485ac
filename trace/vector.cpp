/*
 * Float vector helpers that do their arithmetic in double and round each returned component to
 * float.
 */
#include "trace/vector.h"

#include <math.h>

float vec_length(Vector3f v)
{
    return (float)sqrt(vec_dot(v, v));
}

// A length of 0 yields infinities or NaN, so callers need a nonzero one.
Vector3f vec_div(Vector3f v, float length)
{
    return {(float)((double)v.x / length), (float)((double)v.y / length),
            (float)((double)v.z / length)};
}

Vector3f vec_cross(Vector3f a, Vector3f b)
{
    return {(float)((double)a.y * b.z - (double)a.z * b.y),
            (float)((double)a.z * b.x - (double)a.x * b.z),
            (float)((double)a.x * b.y - (double)a.y * b.x)};
}

// Keeps v's length only if n is a unit vector: v = (1, -1, 0), n = (0, 1, 0) gives d = -1 and (1,
// 1, 0).
Vector3f vec_reflect(Vector3f v, Vector3f n)
{
    float d = (float)vec_dot(v, n);
    double twice_d = 2.0 * d;
    return {(float)((double)v.x - twice_d * n.x), (float)((double)v.y - twice_d * n.y),
            (float)((double)v.z - twice_d * n.z)};
}
