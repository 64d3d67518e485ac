// SPDX-License-Identifier: MIT
#include "app/key_loop.h"

#include "display/dither.h"
#include "platform/key_codes.h"
#include "platform/platform.h"

// Blocks on the console one key at a time, so the finished picture stays up until the user quits;
// other keys are ignored.
static const uint8_t KEY_QUIT = 'q';
static const uint8_t KEY_DITHER = 'd';

void run_key_loop()
{
    for (;;) {
        uint8_t key = console_read_key();
        if (key == KEY_QUIT || key == KEY_CODE_ESCAPE)
            return;
        if (key == KEY_DITHER)
            dither_redisplay();
    }
}
