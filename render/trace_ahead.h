// SPDX-License-Identifier: MIT
// Tracing ahead of the screen on the target's worker threads. The rows of
// a render are listed in the order they go to the screen; every thread,
// the caller's too, takes the next untraced one, so the screen's next row
// is always the first to be finished. The caller hands the rows over in
// their order; nothing reaches FrameRows or the screen from here.
#pragma once

#include <stdint.h>

#include "base/pixel_format.h"
#include "render/progressive_render.h"
#include "trace/camera.h"

// Starts tracing a render's rows: pass by pass, plane by plane, row by row,
// as the render puts them on the screen. False, with nothing started, when
// there is no memory for the traced pixels.
bool start_trace_ahead(const CameraBasis &basis, ScreenLayout layout, int16_t width, int16_t height,
                       int16_t passes);
// The traced pixels of the k-th row in that order, once traced: the caller
// traces other rows while it waits.
const Rgb8 *traced_span(int32_t k);
// Stops the workers, lets them finish the span each is on, and joins them.
void stop_trace_ahead();
