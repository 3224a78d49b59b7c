// The device's handle on the window manager, beside the Host it implements
// (UserHost.h): start it, end the program's windows, and compose the screen.
// The window tree for inspection is in WindowTree.h. GUI thread only.
#pragma once

#include <cstdint>

typedef struct _cairo_surface cairo_surface_t;

namespace User {

// Makes the window manager of this process (idempotent); call after
// set_host() so that it sees the device's screen.
void start_windows();

// Destroys every window and forgets the program's classes, timers, hot keys
// and queued messages: the program's process ended, or a new one starts.
void reset_windows();

// Grows whenever anything on the screen may have changed; a device composes
// again only when it differs from the last one it composed.
uint64_t picture_generation();

// Draws every visible window, in z-order, onto the screen surface (the
// device's whole screen, of the host's screen profile).
void compose(cairo_surface_t* screen);

}
