// SPDX-License-Identifier: MIT
#include "base/progress.h"

#include <stdio.h>
#include <string.h>

namespace {

const int32_t COUNT_STEP = 1024;  // a count without a total moves on by this
const int LINE_SIZE = 64;

ProgressShower shower;
int32_t last_shown = -1;  // the percentage or the count last shown
bool showing;

// Decimal digits of a value, without the C library's printf: the line is
// built often, and on DOS the segment has little room.
char *put_number(char *at, int32_t value)
{
    char digits[12];
    int n = 0;
    do {
        digits[n++] = (char)('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (n > 0)
        *at++ = digits[--n];
    return at;
}

}  // namespace

void progress_show_with(ProgressShower s)
{
    shower = s;
}

void progress_report(const char *step, int32_t done, int32_t total)
{
    if (!shower)
        return;
    int32_t shown = done / COUNT_STEP * COUNT_STEP;
    if (total > 0) {  // in 32 bits: near enough for a progress line
        shown = total >= 100 ? done / (total / 100) : done * 100 / total;
        shown = shown > 100 ? 100 : shown;
    }
    if (shown == last_shown || (total <= 0 && done < COUNT_STEP))
        return;
    last_shown = shown;
    char line[LINE_SIZE];
    size_t length = strlen(step);
    if (length > LINE_SIZE - 24)
        length = LINE_SIZE - 24;
    memcpy(line, step, length);
    char *at = line + length;
    *at++ = ':';
    *at++ = ' ';
    at = put_number(at, shown);
    if (total > 0)
        *at++ = '%';
    *at = '\0';
    showing = true;
    shower(line);
}

void progress_end()
{
    last_shown = -1;
    if (showing && shower)
        shower(nullptr);
    showing = false;
}
