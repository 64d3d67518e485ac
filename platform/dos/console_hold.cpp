// SPDX-License-Identifier: MIT
#include "platform/dos/console_hold.h"

#include "platform/dos/dos.h"

namespace {

// The last lines written: a screenful of 80-column lines, what a user
// would have seen at the end anyway; the segment has little room to spare.
const int HELD_SIZE = 2048;
const uint16_t INFO_DEVICE = 0x80;
const uint16_t INFO_CONSOLE_OUTPUT = 0x02;
const uint16_t FIRST_HANDLE = 1;  // standard output
const uint16_t LAST_HANDLE = 2;   // standard error
const int8_t UNKNOWN = -1;

char held[HELD_SIZE];
int held_end;
bool wrapped;  // the oldest text is gone
bool released;
uint16_t console_handle = FIRST_HANDLE;
int8_t is_console[LAST_HANDLE + 1] = {UNKNOWN, UNKNOWN, UNKNOWN};

bool writes_to_console(uint16_t handle)
{
    if (handle < FIRST_HANDLE || handle > LAST_HANDLE)
        return false;
    if (is_console[handle] == UNKNOWN) {
        DosResult info = dos_device_info(handle);
        is_console[handle] = !info.failed && (info.value & INFO_DEVICE) && (info.value & INFO_CONSOLE_OUTPUT);
    }
    return is_console[handle] != 0;
}

}  // namespace

bool console_hold_takes(uint16_t handle, const char *bytes, uint16_t count)
{
    if (released || !writes_to_console(handle))
        return false;
    console_handle = handle;
    for (uint16_t i = 0; i < count; ++i) {
        held[held_end++] = bytes[i];
        if (held_end == HELD_SIZE) {
            held_end = 0;
            wrapped = true;
        }
    }
    return true;
}

extern "C" void console_hold_release()
{
    if (released)
        return;
    released = true;
    if (!wrapped) {
        dos_write(console_handle, held, (uint16_t)held_end);
        return;
    }
    // Whole lines only: from the first line start after the oldest byte,
    // which may lie past the wrap. A line longer than all that is held has
    // no whole part.
    int skipped = 0;  // the oldest bytes, up to and with the first line end
    while (skipped < HELD_SIZE && held[(held_end + skipped) % HELD_SIZE] != '\n')
        ++skipped;
    if (skipped == HELD_SIZE)
        return;
    int start = (held_end + skipped + 1) % HELD_SIZE;
    int length = HELD_SIZE - skipped - 1;
    int before_wrap = length < HELD_SIZE - start ? length : HELD_SIZE - start;
    if (before_wrap > 0)
        dos_write(console_handle, held + start, (uint16_t)before_wrap);
    if (length > before_wrap)
        dos_write(console_handle, held, (uint16_t)(length - before_wrap));
}
