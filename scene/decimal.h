// The numbers of a scene file, as atof reads them, without its cost for
// the common case.
#pragma once

// atof's value of one token. A plain decimal of at most 15 significant
// digits scaled by at most 10^22 either way is worked out directly: one
// multiplication or division of two exact doubles, rounded once, is the
// correctly rounded value atof also gives. Anything else goes to atof.
double read_decimal(const char *token);
