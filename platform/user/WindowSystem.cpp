// The device's calls on the window manager: see WindowSystem.h.
#include "WindowSystem.h"
#include "WindowManager.h"

namespace User {

void start_windows()
{
    WindowManager::the();
}

void reset_windows()
{
    WindowManager::the().reset();
}

uint64_t picture_generation()
{
    return WindowManager::the().picture_generation();
}

void compose(cairo_surface_t* screen)
{
    WindowManager::the().compose(screen);
}

}
