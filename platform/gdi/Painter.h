// The drawing steps the exported calls share: filling with the selected
// brush, outlining with the selected pen, in the context's coordinates.
#pragma once

#include "DeviceContext.h"

#include <span>

typedef struct _cairo cairo_t;

namespace Gdi {

void set_source_color(cairo_t*, ColorRef);
// Fills with a solid colour, pixel-exact, clipped.
void fill_solid(DeviceContext&, IntRect logical, ColorRef);
void fill_with_brush(DeviceContext&, IntRect logical, Brush const&);
// Draws the segments between consecutive points with the selected pen,
// leaving out the final point (a closed outline repeats its first point).
void stroke_polyline(DeviceContext&, std::span<IntPoint const> points);

}
