// SPDX-License-Identifier: MIT
// The numbers of a scene file, as atof reads them, without its cost for
// the common case.
#pragma once

#include <stdint.h>
#include <string.h>

// atof's value of one token. A plain decimal of at most 15 significant
// digits scaled by at most 10^22 either way is worked out directly: one
// multiplication or division of two exact doubles, rounded once, is the
// correctly rounded value atof also gives. Anything else goes to atof.
double read_decimal(const char *token);

namespace decimal_form {

// Below 2^53, so every such integer is a double exactly.
inline constexpr int MAX_DIGITS = 15;
// 10^22 is the largest power of ten that a double holds exactly.
inline constexpr int MAX_POWER = 22;
inline constexpr double POWERS_OF_TEN[MAX_POWER + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// A digit's value, and above 9 for anything else (one compare tells both).
inline unsigned digit_value(char c)
{
    return (unsigned)(unsigned char)c - '0';
}

// -v where negative, bit for bit as the negation.
inline double with_sign(double v, bool negative)
{
    uint64_t bits;
    memcpy(&bits, &v, sizeof bits);
    bits ^= (uint64_t)negative << 63;
    memcpy(&v, &bits, sizeof v);
    return v;
}

}  // namespace decimal_form

// The commonest form alone, a sign and at most 15 digits with or without a
// point, read from p on: where it ends (the first character not part of
// it), or null when p does not start with one. Where it ends a token, its
// value is read_decimal's of that token.
// Inline: the scene reader asks it for every number.
inline const char *read_short_decimal(const char *p, double *value)
{
    using namespace decimal_form;
    // The sign and a zero's value without a branch: which numbers are
    // negative or zero follows no pattern the predictor could learn.
    bool negative = *p == '-';
    p += (*p == '-') | (*p == '+');
    uint64_t mantissa = 0;  // wraps on long runs, which are then refused
    const char *start = p;
    for (unsigned d; (d = digit_value(*p)) <= 9; ++p)
        mantissa = mantissa * 10 + d;
    int digits = (int)(p - start);
    int fraction = 0;
    if (*p == '.') {
        const char *point = ++p;
        for (unsigned d; (d = digit_value(*p)) <= 9; ++p)
            mantissa = mantissa * 10 + d;
        fraction = (int)(p - point);
        digits += fraction;
    }
    if (digits == 0 || digits > MAX_DIGITS)
        return nullptr;
    double v = (double)(int64_t)mantissa / POWERS_OF_TEN[fraction];
    *value = with_sign(v, negative);
    return p;
}
