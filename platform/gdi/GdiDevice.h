// What the window manager and the device need from GDI beyond the public
// calls: device contexts on the screen surface, and object accounting. No SDK
// types here: the window manager converts at its edge.
#pragma once

#include <cstdint>

typedef struct _cairo_surface cairo_surface_t;

namespace Gdi {

struct IntRect {
    int left { 0 };
    int top { 0 };
    int right { 0 };
    int bottom { 0 };
};

// A device context that draws on `surface` (a CAIRO_FORMAT_RGB24 image
// surface the caller keeps alive) with (0,0) of the context at `origin_x`,
// `origin_y` of the surface, and every drawing clipped to `clip` (surface
// coordinates). Returns the HDC as an opaque pointer.
void* create_surface_dc(cairo_surface_t* surface, int origin_x, int origin_y, IntRect clip);
// Releases a context made by create_surface_dc. Objects selected into it are
// not deleted (the caller still owns them), as ReleaseDC / EndPaint do.
void destroy_surface_dc(void* hdc);
// Narrows the clip of a surface DC further (the window manager uses it for
// the update region of BeginPaint).
void set_surface_dc_clip(void* hdc, IntRect clip);

// The number of live GDI objects (pens, brushes, fonts, bitmaps, memory DCs)
// created by the program and not yet deleted; stock objects are not counted.
int live_object_count();

// The screen's resolution in dots per inch, read by GetDeviceCaps(LOGPIXELSX/Y)
// and used for point sizes; the device sets it from its profile.
void set_screen_dpi(int dpi);
void set_screen_size(int width, int height);

// The one font family the platform draws all text with (a Debian font
// package); fonts whose face name is empty or unknown use it.
char const* default_font_family();

}
