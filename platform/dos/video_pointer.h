// SPDX-License-Identifier: MIT
// On DOS, video memory is plain memory at linear 0xA0000, reached through
// flat real mode.
#pragma once

#include <stdint.h>

typedef volatile uint8_t *VideoPointer;
