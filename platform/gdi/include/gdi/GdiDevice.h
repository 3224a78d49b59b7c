// What the window manager and the device need from GDI beyond the public
// calls: device contexts on the screen surface, and object accounting. No SDK
// types here: the window manager converts at its edge.
#pragma once

#include "Rect.h"

#include <cstddef>
#include <cstdint>

typedef struct _cairo_surface cairo_surface_t;

namespace Gdi {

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

// The number of live GDI objects (pens, brushes, fonts, bitmaps, regions,
// memory DCs) created by the program and not yet deleted; stock objects
// and the contexts made by create_surface_dc are not counted. One count for
// the whole process.
int live_object_count();

// The screen's resolution in dots per inch, read by GetDeviceCaps(LOGPIXELSX/Y)
// and used for point sizes; the device sets it from its profile.
void set_screen_dpi(int dpi);
int screen_dpi();
void set_screen_size(int width, int height);

// The one font family the platform draws all text with (a Debian font
// package); fonts whose face name is empty or unknown use it. Text is drawn
// from that package's files only, whatever fonts the host has.
char const* default_font_family();

// A bitmap (an HBITMAP, counted as a live object until DeleteObject) made
// from a packed DIB: a BITMAPINFOHEADER, its colour table, then the pixels,
// as an RT_BITMAP resource holds it (no file header). 1-, 4-, 8-, 16-, 24-
// and 32-bit uncompressed DIBs, bottom-up or top-down. nullptr when the data
// is damaged or shorter than the header says.
void* create_bitmap_from_dib(void const* dib, size_t size);

// The surface behind a bitmap (an HBITMAP), for the device and tests that
// read pixels; nullptr for an unknown handle. The bitmap keeps ownership.
cairo_surface_t* bitmap_surface(void* hbitmap);

// A brush that behaves like a stock object: not counted, never deleted
// (DeleteObject succeeds and does nothing). For GetSysColorBrush; make one
// per colour and keep it.
void* create_permanent_brush(uint32_t colorref);

// FillRect takes a system colour index plus one in place of a brush, as the
// SDK allows ((HBRUSH)(COLOR_WINDOW + 1)). The window manager, which owns
// the system colours, says how to resolve an index to a COLORREF; until it
// does, such brushes fail. The function must be safe to call from any GUI
// thread.
using SystemColorResolver = uint32_t (*)(int index);
void set_system_color_resolver(SystemColorResolver);

}
