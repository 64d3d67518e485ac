// SPDX-License-Identifier: MIT
// Decimal conversion and pow on the x87, for the DOS runtime. They build on
// the host too, so that they can be tested there against its C library.
#pragma once

// As the standard atof: decimal and hexadecimal numbers, inf and nan, with
// leading blanks; conversion stops at the first character that cannot go on.
double x87_atof(const char *text);

// base^exponent for the program's use: base from 0 to 1, exponent above 0.
double x87_pow(double base, double exponent);
