// Fills and pen strokes: pixel by pixel for solid fills and one-pixel pens,
// through Cairo (without antialiasing) for wide pens.
#include "Painter.h"
#include "Raster.h"

#include <cairo.h>

namespace Gdi {

void set_source_color(cairo_t* cr, ColorRef color)
{
    cairo_set_source_rgb(cr, red_of(color), green_of(color), blue_of(color));
}

void fill_solid(DeviceContext& dc, IntRect logical, ColorRef color)
{
    if (is_empty(logical))
        return;
    PixelTarget target = dc.pixels();
    IntRect written
        = fill_rect(target, translated(logical, dc.origin().x, dc.origin().y), pixel_from_color(color));
    dc.pixels_changed(written);
}

void fill_with_brush(DeviceContext& dc, IntRect logical, Brush const& brush)
{
    if (!brush.is_null())
        fill_solid(dc, logical, brush.color());
}

void stroke_polyline(DeviceContext& dc, std::span<IntPoint const> points)
{
    Pen const& pen = *dc.pen();
    if (pen.is_null() || points.size() < 2)
        return;
    if (pen.is_cosmetic()) {
        PixelTarget target = dc.pixels();
        CosmeticPen cosmetic;
        cosmetic.pixel = pixel_from_color(pen.color());
        cosmetic.pattern = pattern_for(pen.style());
        // Styled lines fill their gaps with the background colour in
        // opaque mode.
        if (!cosmetic.pattern.empty() && dc.background_mode() == BackgroundMode::Opaque)
            cosmetic.gap_pixel = pixel_from_color(dc.background_color());
        int phase = 0;
        IntPoint o = dc.origin();
        IntRect bounds {};
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            IntRect touched = draw_line(target, { points[i].x + o.x, points[i].y + o.y },
                { points[i + 1].x + o.x, points[i + 1].y + o.y }, cosmetic, phase);
            if (is_empty(bounds))
                bounds = touched;
            else if (!is_empty(touched))
                bounds = { std::min(bounds.left, touched.left), std::min(bounds.top, touched.top),
                    std::max(bounds.right, touched.right), std::max(bounds.bottom, touched.bottom) };
        }
        dc.pixels_changed(bounds);
        return;
    }
    // A wide pen is centred on the line through the pixel centres, with
    // round ends and joins, as a geometric pen's defaults are.
    cairo_t* cr = dc.cairo();
    for (size_t i = 0; i < points.size(); ++i) {
        double x = points[i].x + 0.5, y = points[i].y + 0.5;
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    bool closed
        = points.size() > 2 && points.front().x == points.back().x && points.front().y == points.back().y;
    if (closed)
        cairo_close_path(cr);
    set_source_color(cr, pen.color());
    cairo_set_line_width(cr, pen.width());
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

}
