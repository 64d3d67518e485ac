// SPDX-License-Identifier: MIT
// What one present costs: a 320x240 picture into an 80x24 pseudo-terminal,
// and into the SDL window when a display is there.
#include <benchmark/benchmark.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "base/frame.h"
#include "bench_support.h"
#include "display/palette.h"
#include "display/vga_driver.h"
#include "platform/host/frontend.h"
#include "platform/vga/adapter.h"
#include "render/progressive_render.h"

static void rendered_picture()
{
    bench_load(bench_path("scenes/twoballs.scn"), 320, 240);
    vga_power_on();
    set_video_mode(320, 240, 8);
    setup_fixed_palette();
    render_progressive(xres, yres, video_memory);
}

// Alternating between two pictures, so that every present has cells to write.
static void flip_picture()
{
    // Changes only the red of palette entry 0, so the picture differs without a write to video
    // memory.
    set_dac_entry(0, rand() & 0xFF, 0, 0);
}

static void BM_TerminalPresent80x24(benchmark::State &state)
{
    rendered_picture();
    int master, slave;
    char name[128];
    // winsize takes rows before columns; the two pixel sizes are left at 0.
    struct winsize size = {24, 80, 0, 0};
    if (openpty(&master, &slave, name, nullptr, &size) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    std::atomic<bool> done{false};
    // Something must read the master side: once the pseudo-terminal's buffer filled up, a blocking
    // write from the frontend would stall the benchmark.
    std::thread drain([&] {
        char buffer[65536];
        while (!done && read(master, buffer, sizeof buffer) > 0) {
        }
    });
    std::string error;
    {
        // The inner scope destroys the frontend while the drain thread is still reading, so any
        // output from its destructor still has a reader.
        std::unique_ptr<Frontend> terminal = make_terminal_frontend_at(name, &error);
        for (auto _ : state) {
            flip_picture();
            terminal->present();
        }
    }
    done = true;
    // With the frontend gone, this closes the last slave descriptor. On Linux a read blocked on
    // the master then fails with EIO, so the drain ends even if it checked done too early, and
    // join returns.
    close(slave);
    close(master);
    drain.join();
}
BENCHMARK(BM_TerminalPresent80x24)->Unit(benchmark::kMillisecond);

static void BM_WindowPresent(benchmark::State &state)
{
    if (!getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY (run under Xvfb)");
        return;
    }
    rendered_picture();
    std::string error;
    std::unique_ptr<Frontend> window = make_window_frontend(&error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The palette change is timed together with the present.
    for (auto _ : state) {
        flip_picture();
        window->present();
    }
}
BENCHMARK(BM_WindowPresent)->Unit(benchmark::kMillisecond);
