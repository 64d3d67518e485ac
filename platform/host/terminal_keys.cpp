// SPDX-License-Identifier: MIT
#include "platform/host/terminal_keys.h"

#include "platform/key_codes.h"

namespace {

const char ESC = 0x1B;
const uint8_t DELETE_BYTE = 0x7F;  // what the Backspace key sends

struct FinalKey {
    char final_byte;
    uint8_t scan;
};

// ESC [ X and ESC O X.
const FinalKey LETTER_KEYS[] = {
    {'A', SCAN_UP}, {'B', SCAN_DOWN}, {'C', SCAN_RIGHT}, {'D', SCAN_LEFT}, {'H', SCAN_HOME},
    {'F', SCAN_END}, {'P', 0x3B}, {'Q', 0x3C}, {'R', 0x3D}, {'S', 0x3E},
};

struct NumberKey {
    int number;
    uint8_t scan;
};

// ESC [ n ~
const NumberKey NUMBER_KEYS[] = {
    {1, SCAN_HOME}, {7, SCAN_HOME}, {4, SCAN_END},   {8, SCAN_END},   {2, SCAN_INSERT},
    {3, SCAN_DELETE}, {5, SCAN_PAGE_UP}, {6, SCAN_PAGE_DOWN}, {11, 0x3B}, {12, 0x3C},
    {13, 0x3D},     {14, 0x3E},     {15, 0x3F},      {17, 0x40},      {18, 0x41},
    {19, 0x42},     {20, 0x43},     {21, 0x44},      {23, SCAN_F11},  {24, SCAN_F12},
};

void push_extended(uint8_t scan, std::vector<uint8_t> *codes)
{
    codes->push_back(KEY_CODE_EXTENDED);
    codes->push_back(scan);
}

// What a PC's BIOS gives for Alt and a key (0, then this scan code): the
// terminal sends the key's own byte after an ESC.
const char ALT_LETTER_ROWS[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
const uint8_t ALT_FIRST_LETTER_SCAN = 0x10;  // Alt+Q
const uint8_t ALT_ONE_SCAN = 0x78;           // Alt+1 to Alt+9, then Alt+0, Alt+-, Alt+=
const char ALT_DIGIT_ROW[] = "1234567890-=";

struct AltKey {
    char byte;
    uint8_t scan;
};

const AltKey ALT_OTHER_KEYS[] = {
    {(char)DELETE_BYTE, 0x0E}, {'\r', 0x1C}, {';', 0x27}, {'\'', 0x28}, {'`', 0x29}, {'\\', 0x2B},
    {',', 0x33},               {'.', 0x34},  {'/', 0x35}, {']', 0x1B},
};

// The Alt scan code of a byte, or 0 when a PC has none for it.
uint8_t alt_scan(char byte)
{
    char lower = byte >= 'A' && byte <= 'Z' ? (char)(byte - 'A' + 'a') : byte;
    for (size_t i = 0; i < sizeof ALT_LETTER_ROWS - 1; ++i)
        if (lower != 0 && ALT_LETTER_ROWS[i] == lower)
            return (uint8_t)(ALT_FIRST_LETTER_SCAN + i);
    for (size_t i = 0; i < sizeof ALT_DIGIT_ROW - 1; ++i)
        if (ALT_DIGIT_ROW[i] == byte)
            return (uint8_t)(ALT_ONE_SCAN + i);
    for (const AltKey &k : ALT_OTHER_KEYS)
        if (k.byte == byte)
            return k.scan;
    return 0;
}

bool letter_scan(char final_byte, uint8_t *scan)
{
    for (const FinalKey &k : LETTER_KEYS) {
        if (k.final_byte == final_byte) {
            *scan = k.scan;
            return true;
        }
    }
    return false;
}

bool number_scan(int number, uint8_t *scan)
{
    for (const NumberKey &k : NUMBER_KEYS) {
        if (k.number == number) {
            *scan = k.scan;
            return true;
        }
    }
    return false;
}

// A control sequence after ESC [: parameters, then one final byte. Returns
// its length from the ESC, or 0 when it is not complete yet.
size_t csi_key(const char *bytes, size_t length, std::vector<uint8_t> *codes)
{
    size_t i = 2;
    if (i < length && bytes[i] == '[') {  // the Linux console's ESC [ [ A for F1
        if (i + 1 >= length)
            return 0;
        char f = bytes[i + 1];
        if (f >= 'A' && f <= 'E')
            push_extended((uint8_t)(SCAN_F1 + (f - 'A')), codes);
        return i + 2;
    }
    int number = 0;
    bool first_parameter = true;  // modifiers may follow a ';'; the key is the first number
    while (i < length && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) {
        if (bytes[i] == ';')
            first_parameter = false;
        else if (first_parameter && number < 1000)
            number = number * 10 + (bytes[i] - '0');
        ++i;
    }
    if (i >= length)
        return 0;
    char final_byte = bytes[i];
    uint8_t scan;
    if (final_byte == '~' ? number_scan(number, &scan) : letter_scan(final_byte, &scan))
        push_extended(scan, codes);
    return i + 1;  // unknown sequences are dropped whole
}

}  // namespace

size_t terminal_key_codes(const char *bytes, size_t length, bool complete, std::vector<uint8_t> *codes)
{
    size_t used = 0;
    while (used < length) {
        const char *b = bytes + used;
        size_t left = length - used;
        uint8_t c = (uint8_t)b[0];
        if (c != (uint8_t)ESC) {
            if (c == DELETE_BYTE)
                codes->push_back(KEY_CODE_BACKSPACE);
            else if (c < 0x80)  // other bytes belong to characters a PC keyboard lacks
                codes->push_back(c);
            ++used;
            continue;
        }
        if (left == 1 || (left == 2 && (b[1] == '[' || b[1] == 'O'))) {
            if (!complete)
                break;
            codes->push_back(KEY_CODE_ESCAPE);  // a lone Escape
            ++used;
            continue;
        }
        if (b[1] == 'O') {  // SS3: ESC O X
            uint8_t scan;
            if (letter_scan(b[2], &scan))
                push_extended(scan, codes);
            used += 3;
        } else if (b[1] == '[') {
            size_t n = csi_key(b, left, codes);
            if (n == 0) {
                if (!complete)
                    break;
                codes->push_back(KEY_CODE_ESCAPE);
                ++used;
                continue;
            }
            used += n;
        } else if (b[1] == ESC) {
            codes->push_back(KEY_CODE_ESCAPE);  // Escape twice: the first alone
            ++used;
        } else {
            // ESC and a byte at once: that key with Alt, as a PC gives it,
            // or nothing when a PC has no code for it.
            uint8_t scan = alt_scan(b[1]);
            if (scan)
                push_extended(scan, codes);
            used += 2;
        }
    }
    return used;
}
