// The numbers of a scene file, as atof reads them, without its cost for
// the common case.
#pragma once

// atof's value of one token. A plain decimal of at most 15 significant
// digits scaled by at most 10^22 either way is worked out directly: one
// multiplication or division of two exact doubles, rounded once, is the
// correctly rounded value atof also gives. Anything else goes to atof.
double read_decimal(const char *token);

// The commonest form alone, a sign and at most 15 digits with or without a
// point, read from p on: where it ends (the first character not part of
// it), or null when p does not start with one. Where it ends a token, its
// value is read_decimal's of that token.
const char *read_short_decimal(const char *p, double *value);
