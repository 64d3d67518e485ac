// SPDX-License-Identifier: MIT
// Talks to an X11 window the way a window manager does, for the window
// tests:
//   close WINDOW-ID   a WM_DELETE_WINDOW client message
//   ping WINDOW-ID    a _NET_WM_PING; status 0 when the window answers
//                     within a second, 1 when it does not
//   grab WINDOW-ID    what the window shows, as a binary PPM on stdout
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static const int PING_TIMEOUT_MS = 1000;
static const long PING_STAMP = 0x4C554D4F;  // ours, to know the answer

static void send_protocol(Display *display, Window window, const char *protocol, long stamp)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, protocol, False);
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = (long)window;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

static long now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// A window answers a ping by sending it back to the root window.
static int ping(Display *display, Window window)
{
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    Atom ping_atom = XInternAtom(display, "_NET_WM_PING", False);
    send_protocol(display, window, "_NET_WM_PING", PING_STAMP);
    long deadline = now_ms() + PING_TIMEOUT_MS;
    for (long left = PING_TIMEOUT_MS; left > 0; left = deadline - now_ms()) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && (Atom)event.xclient.data.l[0] == ping_atom &&
                event.xclient.data.l[1] == PING_STAMP)
                return 0;
        }
        pollfd p = {ConnectionNumber(display), POLLIN, 0};
        poll(&p, 1, (int)left);
    }
    fputs("lumo16_x11_window: no answer to the ping\n", stderr);
    return 1;
}

static const int PPM_MAX = 255;

// The window's pixels as the screen has them, as 8-bit RGB.
static int grab(Display *display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return 1;
    XImage *image = XGetImage(display, window, 0, 0, (unsigned)attributes.width, (unsigned)attributes.height,
                              AllPlanes, ZPixmap);
    if (!image)
        return 1;
    printf("P6\n%d %d\n%d\n", attributes.width, attributes.height, PPM_MAX);
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            unsigned char rgb[3] = {(unsigned char)((pixel & image->red_mask) >> 16),
                                    (unsigned char)((pixel & image->green_mask) >> 8),
                                    (unsigned char)(pixel & image->blue_mask)};
            fwrite(rgb, 1, sizeof rgb, stdout);
        }
    }
    XDestroyImage(image);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc != 3 || (strcmp(argv[1], "close") != 0 && strcmp(argv[1], "ping") != 0 && strcmp(argv[1], "grab") != 0)) {
        fputs("usage: lumo16_x11_window close|ping|grab WINDOW-ID\n", stderr);
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        fputs("lumo16_x11_window: cannot open the display\n", stderr);
        return 1;
    }
    Window window = (Window)strtoul(argv[2], nullptr, 0);
    int status = 0;
    if (strcmp(argv[1], "close") == 0)
        send_protocol(display, window, "WM_DELETE_WINDOW", CurrentTime);
    else if (strcmp(argv[1], "grab") == 0)
        status = grab(display, window);
    else
        status = ping(display, window);
    XCloseDisplay(display);
    return status;
}
