// SPDX-License-Identifier: MIT
#include "render/trace_ahead.h"

#include <stdlib.h>

#include "platform/platform.h"
#include "render/trace_pixel.h"

namespace {

// One row of one group: pixels first_x, first_x + step, ... below width.
struct RowSpan {
    int16_t row;
    int16_t first_x;
};

// What the threads share. Spans are claimed through `next` and published
// through their `done` flag; the flag's release store and the caller's
// acquire load hand the pixels over.
struct TraceAhead {
    CameraBasis basis;
    const RowSpan *spans;
    int32_t count;
    int16_t width;
    int16_t step;
    int32_t span_pixels;  // room for the longest span
    Rgb8 *pixels;         // span k at k * span_pixels
    uint8_t *done;
    int32_t next;
    int32_t stop;
};

TraceAhead ahead;

// Grown when a render needs more, and kept for the next one.
template <typename T>
bool reserve(T **block, size_t *capacity, size_t wanted)
{
    if (wanted <= *capacity)
        return true;
    T *grown = (T *)realloc(*block, wanted * sizeof(T));
    if (!grown)
        return false;
    *block = grown;
    *capacity = wanted;
    return true;
}

void trace_span(int32_t k)
{
    const RowSpan &span = ahead.spans[k];
    Rgb8 *out = ahead.pixels + (size_t)k * ahead.span_pixels;
    for (int16_t x = span.first_x; x < ahead.width;) {
        int16_t count = trace_pixels(ahead.basis, x, ahead.step, ahead.width, span.row, out);
        out += count;
        x = (int16_t)(x + count * ahead.step);
    }
    __atomic_store_n(&ahead.done[k], 1, __ATOMIC_RELEASE);
}

// Takes the next span nobody has taken and traces it; false when none is left.
bool trace_next_span()
{
    // Looked at before taking a number, so that a caller waiting on the
    // last spans does not keep counting `next` up.
    if (__atomic_load_n(&ahead.stop, __ATOMIC_RELAXED) ||
        __atomic_load_n(&ahead.next, __ATOMIC_RELAXED) >= ahead.count)
        return false;
    int32_t k = __atomic_fetch_add(&ahead.next, 1, __ATOMIC_RELAXED);
    if (k >= ahead.count)
        return false;
    trace_span(k);
    return true;
}

void work(void *, int16_t)
{
    while (trace_next_span()) {
    }
}

}  // namespace

bool start_trace_ahead(const CameraBasis &basis, ScreenLayout layout, int16_t width, int16_t height,
                       int16_t passes)
{
    static RowSpan *spans;
    static size_t span_capacity;
    static Rgb8 *pixels;
    static size_t pixel_capacity;
    static uint8_t *done;
    static size_t done_capacity;
    int16_t step = layout.column_step;
    int32_t count = (int32_t)layout.planes * height;
    int32_t span_pixels = (width + step - 1) / step;
    if (!reserve(&spans, &span_capacity, count) || !reserve(&pixels, &pixel_capacity, (size_t)count * span_pixels) ||
        !reserve(&done, &done_capacity, count))
        return false;
    int32_t k = 0;
    for (int16_t pass = 0; pass < passes; ++pass)
        for (int16_t plane = 0; plane < layout.planes; ++plane)
            for (int16_t row = pass; row < height; row = (int16_t)(row + passes))
                spans[k++] = {row, plane};
    for (int32_t i = 0; i < k; ++i)
        done[i] = 0;
    ahead = {basis, spans, k, width, step, span_pixels, pixels, done, 0, 0};
    platform_start_workers(work, nullptr);
    return true;
}

const Rgb8 *traced_span(int32_t k)
{
    while (!__atomic_load_n(&ahead.done[k], __ATOMIC_ACQUIRE)) {
        // Spin only once every span is taken: the last few are being
        // finished by the workers.
        trace_next_span();
    }
    return ahead.pixels + (size_t)k * ahead.span_pixels;
}

void stop_trace_ahead()
{
    __atomic_store_n(&ahead.stop, 1, __ATOMIC_RELAXED);
    platform_join_workers();
}
