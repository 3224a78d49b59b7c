// The title bar across the top of the screen: the foreground window's
// caption on the left, the device's local time on the right.
#pragma once

#include <user/UserHost.h>

#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace Kernel {
class Clock;
}

namespace Device {

// GUI thread: reads the foreground window's caption.
void draw_title_bar(cairo_surface_t* screen, User::ScreenProfile const&, Kernel::Clock const&);
// The caption and time texts it shows, for tests and the window tree.
std::u16string title_bar_caption();
std::u16string title_bar_time();

}
