// SPDX-License-Identifier: MIT
#include "trace/kernels/light_terms.h"

namespace {

// The rules on a light's raw terms; the vector forms apply the same rules
// as lane masks.
void settle(LightTerms *terms, int16_t i, float length, float diffuse, double base, LitSurface s)
{
    terms->diffuse[i] = 0.0f;
    terms->base[i] = 0.0;
    // A light on the shaded point has no direction and lights nothing.
    if (length == 0.0f)
        return;
    if (!(diffuse > 0.0f))
        diffuse = 0.0f;
    if (!s.highlight || !(base > 0.0))
        base = 0.0;  // the highlight is then pow(0, power) = 0
    terms->diffuse[i] = diffuse;
    terms->base[i] = base;
    if (diffuse == 0.0f && base == 0.0 && s.finite_color)
        return;  // no shadow test needed
    terms->lit |= 1u << i;
}

}  // namespace

void light_terms_one_by_one(const SurfaceMaterial &m, const HitRecord &hit, LightTerms *terms)
{
    LitSurface s = lit_surface(m);
    terms->lit = 0;
    for (int16_t i = 0; i < light_table.count; ++i) {
        Vector3f to_light = vec_sub(light_table.lights[i], hit.point);
        terms->to_light[i] = to_light;
        float length = vec_length(to_light);
        if (length == 0.0f) {
            settle(terms, i, length, 0.0f, 0.0, s);
            continue;
        }
        Vector3f l = vec_div(to_light, length);
        settle(terms, i, length, (float)vec_dot(hit.normal, l), vec_dot(hit.reflect_dir, l), s);
    }
}
