// SPDX-License-Identifier: MIT
#pragma once

#include <stdio.h>

// Reads a scene description to the end of `input` into the scene model.
// Forgiving: malformed lines are used as far as they go or dropped; only a
// line of unknown type with nine or more numbers is reported.
void read_scene(FILE *input);
