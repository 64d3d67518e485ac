// SPDX-License-Identifier: MIT
#include <math.h>
#include <stdlib.h>

#include "platform/dos/libc/x87.h"

// Forwards the standard names pow and atof to the x87 routines.
double pow(double base, double exponent)
{
    return x87_pow(base, exponent);
}

double atof(const char *text)
{
    return x87_atof(text);
}
