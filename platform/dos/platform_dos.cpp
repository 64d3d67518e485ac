// The seam on real DOS: ports with in and out, the BIOS for the mode and
// the keyboard, video memory at linear 0xA0000 through flat real mode.
#include <stdio.h>

#include "platform/dos/dos.h"
#include "platform/platform.h"

namespace {

const uint32_t VGA_WINDOW = 0xA0000;
const char MARKER_VARIABLE[] = "LUMO16_MARKER";
const int MARKER_NAME_SIZE = 80;

uint8_t pending_scan_code;
bool scan_code_pending;
char marker_name[MARKER_NAME_SIZE];
int blocks;

// Tells a watching harness that the program now waits for a key: the file
// holds how many times it has, and DOS shows it to the host once closed.
void write_marker()
{
    if (!marker_name[0])
        return;
    FILE *marker = fopen(marker_name, "wb");
    if (!marker)
        return;
    fprintf(marker, "%d\n", ++blocks);
    fclose(marker);
}

}  // namespace

const VideoPointer video_memory = (VideoPointer)(uintptr_t)(VGA_WINDOW - dos_segment_base());

uint8_t port_in8(uint16_t port)
{
    uint8_t value;
    asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

void port_out8(uint16_t port, uint8_t value)
{
    asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

void port_out16(uint16_t port, uint16_t value)
{
    asm volatile("outw %0, %1" : : "a"(value), "Nd"(port));
}

void bios_set_video_mode(uint8_t mode)
{
    asm volatile("int $0x10" : : "a"((uint16_t)mode) : "ebx", "ecx", "edx", "esi", "edi", "memory", "cc");
}

uint8_t bios_get_video_mode()
{
    uint16_t ax = 0x0F00;
    asm volatile("int $0x10" : "+a"(ax) : : "ebx", "memory", "cc");
    return (uint8_t)ax;
}

bool console_key_waiting()
{
    if (scan_code_pending)
        return true;
    uint8_t empty;
    asm volatile("int $0x16\n\tsetz %0" : "=qm"(empty) : "a"((uint16_t)0x0100) : "memory", "cc");
    return !empty;
}

// An extended key comes as 0 and then its scan code, as the program expects.
uint8_t console_read_key()
{
    if (scan_code_pending) {
        scan_code_pending = false;
        return pending_scan_code;
    }
    bool waiting = console_key_waiting();
    if (!waiting)
        write_marker();
    uint16_t ax = 0x0000;
    asm volatile("int $0x16" : "+a"(ax) : : "memory", "cc");
    uint8_t code = (uint8_t)ax;
    if (code == 0 || code == 0xE0) {
        pending_scan_code = (uint8_t)(ax >> 8);
        scan_code_pending = true;
        return 0;
    }
    return code;
}

// DOS hands every program its five standard handles.
void platform_open_standard_streams() {}

int platform_start()
{
    dos_getenv(MARKER_VARIABLE, marker_name, MARKER_NAME_SIZE);
    return 0;
}

// One thread: the renderer traces every pixel itself.
int16_t platform_thread_count()
{
    return 1;
}

void platform_start_workers(void (*)(void *, int16_t), void *) {}

void platform_join_workers() {}

bool platform_spatial_index_enabled()
{
    return true;
}
