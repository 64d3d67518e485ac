// SPDX-License-Identifier: MIT
#include "scene/decimal.h"

#include <stdint.h>
#include <stdlib.h>

using namespace decimal_form;

namespace {

// Exponents past this are left to atof, before they could overflow an int.
const int MAX_EXPONENT_DIGITS = 4;

// On DOS atof (the x87's own, exact) reads what the short form does not:
// the same values, and the segment has no room for both.
#if defined(LUMO16_TARGET_DOS)
constexpr bool ATOF_READS_THE_REST = true;
#else
constexpr bool ATOF_READS_THE_REST = false;
#endif

// The significant digits, leading zeros left out; false past MAX_DIGITS.
struct Digits {
    int64_t mantissa = 0;
    int count = 0;
    int scale = 0;  // the power of ten the mantissa is multiplied by
    bool any = false;

    bool take(char c, bool after_point)
    {
        any = true;
        if (after_point)
            --scale;
        if (mantissa == 0 && c == '0')
            return true;
        if (count == MAX_DIGITS)
            return false;
        mantissa = mantissa * 10 + (c - '0');
        ++count;
        return true;
    }
};

}  // namespace

double read_decimal(const char *token)
{
    double quick;
    const char *end = read_short_decimal(token, &quick);
    if (end && *end == '\0')
        return quick;
    if constexpr (ATOF_READS_THE_REST)
        return atof(token);
    const char *p = token;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    Digits digits;
    for (; digit_value(*p) <= 9; ++p)
        if (!digits.take(*p, false))
            return atof(token);
    if (*p == '.')
        for (++p; digit_value(*p) <= 9; ++p)
            if (!digits.take(*p, true))
                return atof(token);
    if (!digits.any)
        return atof(token);  // inf, nan, hexadecimal, or no number at all
    if (*p == 'e' || *p == 'E') {
        ++p;
        bool negative_exponent = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        int exponent = 0;
        int exponent_digits = 0;
        for (; digit_value(*p) <= 9; ++p, ++exponent_digits) {
            if (exponent_digits == MAX_EXPONENT_DIGITS)
                return atof(token);
            exponent = exponent * 10 + (*p - '0');
        }
        if (exponent_digits == 0)
            return atof(token);
        digits.scale += negative_exponent ? -exponent : exponent;
    }
    if (*p != '\0')
        return atof(token);  // where atof stops reading is its own business
    double value;
    if (digits.mantissa == 0)
        value = 0.0;
    else if (digits.scale >= 0 && digits.scale <= MAX_POWER)
        value = (double)digits.mantissa * POWERS_OF_TEN[digits.scale];
    else if (digits.scale < 0 && digits.scale >= -MAX_POWER)
        value = (double)digits.mantissa / POWERS_OF_TEN[-digits.scale];
    else
        return atof(token);
    return negative ? -value : value;
}
