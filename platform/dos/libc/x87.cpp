// SPDX-License-Identifier: MIT
#include "platform/dos/libc/x87.h"

#include <stdint.h>

namespace {

// Round to nearest, all exceptions masked; 64-bit or 53-bit significands.
const uint16_t CONTROL_EXTENDED = 0x037F;

uint16_t control_word()
{
    uint16_t cw;
    asm volatile("fnstcw %0" : "=m"(cw));
    return cw;
}

void set_control_word(uint16_t cw)
{
    asm volatile("fldcw %0" : : "m"(cw));
}

// Extended precision for the length of a computation.
struct ExtendedPrecision {
    // Initialised before the constructor body runs, so it holds the caller's control word and not
    // the extended one.
    uint16_t saved = control_word();
    ExtendedPrecision() { set_control_word(CONTROL_EXTENDED); }
    ~ExtendedPrecision() { set_control_word(saved); }
};

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

// The word must be in lower case. A match of the beginning is enough, so "Infinity" passes for
// "inf"; a shorter text fails at its NUL and is read no further.
bool starts_with_word(const char *text, const char *word)
{
    for (; *word; ++text, ++word)
        if (lower(*text) != *word)
            return false;
    return true;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = lower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// 10^n for n up to 27, all exact in 64 bits of significand.
const long double POWERS_OF_TEN[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
                                     1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
                                     1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
const int LARGEST_EXACT_POWER = 27;
const int DOUBLE_EXACT_POWER = 22;
const int MAX_DIGITS = 18;  // below 2^63: an exact signed 64-bit load
const int64_t DOUBLE_EXACT_INTEGER = (int64_t)1 << 53;
const int EXPONENT_LIMIT = 100000;

// Goes in steps of 10^27, the largest power in the table: an exponent of 60 multiplies twice by
// 10^27, then by 10^6. Negative exponents divide, because 10^-n has no exact binary form.
long double scale_by_ten(long double value, int exponent)
{
    while (exponent > LARGEST_EXACT_POWER) {
        value *= POWERS_OF_TEN[LARGEST_EXACT_POWER];
        exponent -= LARGEST_EXACT_POWER;
    }
    while (exponent < -LARGEST_EXACT_POWER) {
        value /= POWERS_OF_TEN[LARGEST_EXACT_POWER];
        exponent += LARGEST_EXACT_POWER;
    }
    return exponent >= 0 ? value * POWERS_OF_TEN[exponent] : value / POWERS_OF_TEN[-exponent];
}

// Reads an optionally signed exponent after 'e' or 'p'; leaves `text` alone
// when no digit follows.
int read_exponent(const char **text)
{
    const char *p = *text + 1;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (*p < '0' || *p > '9')
        return 0;
    int value = 0;
    // Further digits are consumed but no longer counted once the limit is reached, so value stays
    // at or below 999999 and cannot overflow.
    for (; *p >= '0' && *p <= '9'; ++p)
        if (value < EXPONENT_LIMIT)
            value = value * 10 + (*p - '0');
    *text = p;
    return negative ? -value : value;
}

double hexadecimal(const char *p)
{
    int64_t mantissa = 0;
    int exponent = 0;
    bool any = false;
    int bits = 0;
    for (bool fraction = false;; ++p) {
        if (*p == '.' && !fraction) {
            fraction = true;
            continue;
        }
        int d = hex_digit(*p);
        if (d < 0)
            break;
        any = true;
        // Leading zeros do not count, so up to 15 significant digits fit below 2^60. Later digits
        // are dropped, and those before the point raise the exponent by 4 instead. For "1.8" the
        // mantissa is 0x18 = 24 and the exponent -4, which gives 24 / 16 = 1.5.
        if (bits < 60) {
            mantissa = mantissa * 16 + d;
            if (mantissa)
                bits += 4;
            exponent -= fraction ? 4 : 0;
        } else if (!fraction) {
            exponent += 4;
        }
    }
    if (!any)
        return 0;
    // The exponent after 'p' is a power of two, so it adds directly to the bits counted above.
    if (lower(*p) == 'p')
        exponent += read_exponent(&p);
    ExtendedPrecision extended;
    long double value = (long double)mantissa;
    long double two = 2;
    for (; exponent > 0; --exponent)
        value *= two;
    for (; exponent < 0; ++exponent)
        value /= two;
    return (double)value;
}

double decimal(const char *p)
{
    int64_t digits = 0;
    int count = 0;
    int exponent = 0;
    bool fraction = false;
    for (;; ++p) {
        if (*p == '.' && !fraction) {
            fraction = true;
            continue;
        }
        if (*p < '0' || *p > '9')
            break;
        // Leading zeros use up none of the eighteen digits, but after the point they still lower
        // the exponent: "0.05" gives digits 5 and exponent -2.
        if (count < MAX_DIGITS) {
            digits = digits * 10 + (*p - '0');
            if (digits)
                ++count;
            if (fraction)
                --exponent;
        } else if (!fraction) {
            ++exponent;  // digits past the eighteenth only scale the number
        }
    }
    if (lower(*p) == 'e')
        exponent += read_exponent(&p);
    if (digits == 0)
        return 0;
    // Both factors exact in double: one rounding, as the host's library does.
    if (digits < DOUBLE_EXACT_INTEGER && exponent >= -DOUBLE_EXACT_POWER && exponent <= DOUBLE_EXACT_POWER) {
        // For "1.25e1" digits is 125 and exponent -2 + 1 = -1, so the result is 125 / 10 = 12.5.
        double d = (double)digits;
        double ten = (double)POWERS_OF_TEN[exponent < 0 ? -exponent : exponent];
        return exponent < 0 ? d / ten : d * ten;
    }
    // Larger numbers are scaled with 64-bit significands and rounded to double at the end.
    ExtendedPrecision extended;
    return (double)scale_by_ten((long double)digits, exponent);
}

}  // namespace

double x87_atof(const char *text)
{
    const char *p = text;
    while (is_space(*p))
        ++p;
    // The sign is applied after the number is read, so "-0" gives negative zero.
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    // The order matters: "0x" must be tried before decimal, which would stop at the 'x'. Without a
    // hex digit after it, the text falls through to decimal and reads as 0.
    double value;
    if (starts_with_word(p, "inf"))
        value = __builtin_inf();
    else if (starts_with_word(p, "nan"))
        value = __builtin_nan("");
    else if (p[0] == '0' && lower(p[1]) == 'x' && (hex_digit(p[2]) >= 0 || (p[2] == '.' && hex_digit(p[3]) >= 0)))
        value = hexadecimal(p + 2);
    else if ((*p >= '0' && *p <= '9') || (*p == '.' && p[1] >= '0' && p[1] <= '9'))
        value = decimal(p);
    else
        return 0;  // no number at all: not even its sign counts
    return negative ? -value : value;
}

// Computes 2^(y log2 x), split into a whole power for fscale and a remainder for f2xm1, which
// accepts only -1 to 1. For 8^0.5, z is 1.5 and rounds to even as 2; the remainder -0.5 gives
// about 0.7071, and scaling by 2^2 gives about 2.828.
double x87_pow(double base, double exponent)
{
    if (base == 0)
        return 0;
    if (base == 1)
        return 1;
    ExtendedPrecision extended;
    long double x = base;
    long double y = exponent;
    long double z;
    asm("fyl2x" : "=t"(z) : "0"(x), "u"(y) : "st(1)");  // y log2(x)
    // Written as a negation so that a NaN, which a negative base produces, also returns 0. Powers
    // this small lie far below the smallest double.
    if (!(z > -20000.0L))
        return 0;
    // Round to nearest, set by ExtendedPrecision, is what keeps the remainder within half a unit.
    long double whole;
    asm("frndint" : "=t"(whole) : "0"(z));
    long double part = z - whole;
    long double r;
    asm("f2xm1" : "=t"(r) : "0"(part));  // 2^part - 1, part within [-0.5, 0.5]
    // Adding the 1 back in extended precision keeps bits that a double would lose before scaling.
    r += 1.0L;
    asm("fscale" : "=t"(r) : "0"(r), "u"(whole));
    return (double)r;
}
