// SPDX-License-Identifier: MIT
#pragma once

// Maps square root and absolute value to compiler builtins and leaves pow to a separate
// definition.
#define HUGE_VAL __builtin_huge_val()

inline double sqrt(double x)
{
    return __builtin_sqrt(x);
}

inline double fabs(double x)
{
    return __builtin_fabs(x);
}

inline double fmin(double a, double b)
{
    // A NaN on either side makes the comparison false, so a is returned.
    return b < a ? b : a;
}

inline double fmax(double a, double b)
{
    return b > a ? b : a;
}

double pow(double base, double exponent);
