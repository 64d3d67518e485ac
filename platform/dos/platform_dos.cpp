// SPDX-License-Identifier: MIT
// The seam on real DOS: ports with in and out, the BIOS for the mode and
// the keyboard, video memory at linear 0xA0000 through flat real mode.
#include <stdio.h>

#include "platform/dos/dos.h"
#include "platform/dos/real_mode.h"
#include "platform/platform.h"

namespace {

const uint8_t VIDEO_INTERRUPT = 0x10;
const uint8_t KEYBOARD_INTERRUPT = 0x16;
const uint32_t VGA_WINDOW = 0xA0000;
const uint32_t BIOS_DATA = 0x400;
// In the BIOS data area: the text mode's columns, the cursor's row on the
// first page, its rows less one and character height.
const uint16_t BDA_COLUMNS = 0x4A;
const uint16_t BDA_CURSOR_ROW = 0x51;
const uint16_t BDA_LAST_ROW = 0x84;
const uint16_t BDA_CHARACTER_HEIGHT = 0x85;
const uint8_t LAST_COLOUR_TEXT_MODE = 0x03;  // modes 0-3: colour text
const uint8_t MONOCHROME_TEXT_MODE = 0x07;
// Int 10h AX=1A00h: the display combination code, in BL.
const uint8_t DISPLAY_CODE_KNOWN = 0x1A;
const uint8_t DISPLAY_VGA_MONO = 0x07;
const uint8_t DISPLAY_VGA_COLOUR = 0x08;
// Int 10h AX=11xxh, BL=0: the ROM font that gives a text mode its rows.
const uint8_t FONT_8X8 = 0x12;
const uint8_t FONT_8X14 = 0x11;
const uint8_t FONT_8X16 = 0x14;
const uint32_t COLOUR_TEXT = 0xB8000;
const uint32_t MONOCHROME_TEXT = 0xB0000;
const uint8_t PLAIN_ATTRIBUTE = 0x07;
const int PROGRESS_COLUMNS = 80;
const char MARKER_VARIABLE[] = "LUMO16_MARKER";
const int MARKER_NAME_SIZE = 80;

uint8_t pending_scan_code;
bool scan_code_pending;
char marker_name[MARKER_NAME_SIZE];
int blocks;

// The text screen found at start, set again whole when its mode is.
struct TextScreen {
    bool saved;
    uint8_t mode;
    uint8_t last_row;
    uint8_t character_height;
    uint16_t cursor_shape;
};
TextScreen start_screen;

uint8_t bios_data(uint16_t offset)
{
    return *(const volatile uint8_t *)(uintptr_t)(BIOS_DATA + offset - dos_segment_base());
}

bool has_vga()
{
    RealModeRegisters r = interrupt_call(VIDEO_INTERRUPT, 0x1A00);
    uint8_t active = (uint8_t)r.ebx;
    return (uint8_t)r.eax == DISPLAY_CODE_KNOWN && (active == DISPLAY_VGA_MONO || active == DISPLAY_VGA_COLOUR);
}

void save_text_screen()
{
    uint8_t mode = bios_get_video_mode();
    if (mode > LAST_COLOUR_TEXT_MODE && mode != MONOCHROME_TEXT_MODE)
        return;  // the BIOS's own mode number alone brings back any other
    uint16_t cursor = (uint16_t)interrupt_call(VIDEO_INTERRUPT, 0x0300).ecx;
    start_screen = {true, mode, bios_data(BDA_LAST_ROW), bios_data(BDA_CHARACTER_HEIGHT), cursor};
}

uint8_t font_for_height(uint8_t height)
{
    if (height == 8)
        return FONT_8X8;
    if (height == 14)
        return FONT_8X14;
    return FONT_8X16;
}

// The mode alone gives the BIOS's rows for it: the font found at start
// brings back its rows (28, 43, 50), and the cursor its shape.
void restore_text_details()
{
    const TextScreen &s = start_screen;
    if (bios_data(BDA_LAST_ROW) != s.last_row || bios_data(BDA_CHARACTER_HEIGHT) != s.character_height)
        interrupt_call(VIDEO_INTERRUPT, 0x1100 | font_for_height(s.character_height));
    interrupt_call(VIDEO_INTERRUPT, 0x0100, 0, s.cursor_shape);
}

// The cells of the cursor's row in the text mode found at start.
volatile uint16_t *cursor_row()
{
    uint32_t text = start_screen.mode == MONOCHROME_TEXT_MODE ? MONOCHROME_TEXT : COLOUR_TEXT;
    uint32_t columns = bios_data(BDA_COLUMNS);
    uint32_t row = bios_data(BDA_CURSOR_ROW);
    return (volatile uint16_t *)(uintptr_t)(text + row * columns * 2 - dos_segment_base());
}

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

void dos_text_mode_back()
{
    bios_set_video_mode(start_screen.saved ? start_screen.mode : LAST_COLOUR_TEXT_MODE);
}

void bios_set_video_mode(uint8_t mode)
{
    interrupt_call(VIDEO_INTERRUPT, mode);
    if (start_screen.saved && mode == start_screen.mode)
        restore_text_details();
}

uint8_t bios_get_video_mode()
{
    return (uint8_t)interrupt_call(VIDEO_INTERRUPT, 0x0F00).eax;
}

bool console_key_waiting()
{
    if (scan_code_pending)
        return true;
    return !(interrupt_call(KEYBOARD_INTERRUPT, 0x0100).flags & ZERO_FLAG);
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
    uint16_t ax = (uint16_t)interrupt_call(KEYBOARD_INTERRUPT, 0x0000).eax;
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

// Before anything touches the screen: the VGA is there, and the text
// screen to come back to is known.
int platform_start()
{
    if (!has_vga()) {
        fputs("lumo16: a VGA adapter is needed, and none was found\n", stderr);
        return -1;
    }
    save_text_screen();
    dos_getenv(MARKER_VARIABLE, marker_name, MARKER_NAME_SIZE);
    return 0;
}

// Straight into the text screen, on the cursor's row, which is blank
// again afterwards: DOS's output may be redirected, and the BIOS would
// move the cursor. (Before the scene is read nothing is written there: the
// cursor stands at the start of the line after the command.)
void platform_show_progress(const char *line)
{
    if (!start_screen.saved)
        return;
    volatile uint16_t *cells = cursor_row();
    bool ended = !line;
    for (int i = 0; i < bios_data(BDA_COLUMNS) && i < PROGRESS_COLUMNS; ++i) {
        ended = ended || !line[i];
        cells[i] = (uint16_t)(PLAIN_ATTRIBUTE << 8 | (uint8_t)(ended ? ' ' : line[i]));
    }
}

// One thread: the renderer traces every pixel itself.
int16_t platform_thread_count()
{
    return 1;
}

void platform_start_workers(void (*)(void *, int16_t), void *) {}

void platform_join_workers() {}

void video_fill(VideoPointer dest, uint8_t value, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        dest[i] = value;
}

// One segment of 64 KiB: no pages to ready.
void platform_ready_heap_for(FILE *) {}

bool platform_spatial_index_enabled()
{
    return true;
}
