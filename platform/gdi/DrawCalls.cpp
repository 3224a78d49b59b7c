// Exported calls that draw shapes, lines and pixels: FillRect, Rectangle,
// RoundRect, Ellipse, Polyline, Polygon, MoveToEx, LineTo, SetPixel,
// GetPixel.
#include "CallSupport.h"
#include "Painter.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <vector>

using namespace Gdi;

namespace {

// The count must not be negative. Both callers have already refused anything below two.
std::vector<IntPoint> points_from(const POINT* points, int count)
{
    std::vector<IntPoint> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.push_back({ points[i].x, points[i].y });
    return out;
}

// The brush fills a closed path in the context's coordinates.
void fill_path_with_brush(DeviceContext& dc, cairo_t* cr)
{
    Brush const& brush = *dc.brush();
    if (brush.is_null())
        return;
    set_source_color(cr, brush.color());
    // The path is kept so that the caller can stroke the same outline. A hollow brush leaves it in
    // place too.
    cairo_fill_preserve(cr);
}

}

extern "C" {

int WINAPI FillRect(HDC hdc, const RECT* rect, HBRUSH handle)
{
    auto* dc = dc_from(hdc);
    if (!dc || !rect)
        return 0;
    // Not normalised: a rectangle given backwards fills nothing.
    if (auto* brush = object_from_handle<Brush>(handle)) {
        // Real brush handles are tried first. Only a value that is none is read as a colour index
        // below.
        fill_with_brush(*dc, rect_from(*rect), *brush);
        return 1;
    }
    // A system colour index plus one stands for that colour's brush.
    auto value = reinterpret_cast<uintptr_t>(handle);
    constexpr uintptr_t max_system_color = 64;
    if (value >= 1 && value <= max_system_color) {
        // COLOR_WINDOW is 5, so a handle value of 6 asks for index 5. An index without a colour
        // falls through to the failure result.
        if (auto color = system_color(static_cast<int>(value - 1))) {
            fill_solid(*dc, rect_from(*rect), *color);
            return 1;
        }
    }
    return 0;
}

BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    auto* dc = dc_from(hdc);
    if (!dc)
        return FALSE;
    IntRect r = normalized({ left, top, right, bottom });
    Pen const& pen = *dc->pen();
    Brush const& brush = *dc->brush();
    if (pen.is_null()) {
        // Without a pen the rectangle is one pixel smaller each way.
        fill_with_brush(*dc, { r.left, r.top, r.right - 1, r.bottom - 1 }, brush);
        return TRUE;
    }
    if (pen.is_cosmetic()) {
        // The fill stops short of the one-pixel border: a rectangle from 0 to 10 is filled from 1
        // to 9.
        fill_with_brush(*dc, { r.left + 1, r.top + 1, r.right - 1, r.bottom - 1 }, brush);
        // Without this test a rectangle of zero width would still get its one-pixel left edge.
        if (is_empty(r))
            return TRUE;
        if (pen.style() == PenStyle::Solid || pen.style() == PenStyle::InsideFrame) {
            ColorRef c = pen.color();
            // Solid borders are four filled strips. They overlap at the corners, which does not
            // show as all have one colour.
            fill_solid(*dc, { r.left, r.top, r.right, r.top + 1 }, c);
            fill_solid(*dc, { r.left, r.bottom - 1, r.right, r.bottom }, c);
            fill_solid(*dc, { r.left, r.top, r.left + 1, r.bottom }, c);
            fill_solid(*dc, { r.right - 1, r.top, r.right, r.bottom }, c);
        } else {
            // Patterned pens go through the line painter instead. The right and bottom edges are
            // exclusive, hence the -1, and the first point is repeated to close the outline.
            IntPoint outline[] = { { r.left, r.top }, { r.right - 1, r.top }, { r.right - 1, r.bottom - 1 },
                { r.left, r.bottom - 1 }, { r.left, r.top } };
            stroke_polyline(*dc, outline);
        }
        return TRUE;
    }
    // A wide pen straddles the outline through the border pixels' centres;
    // an inside-frame pen is pulled in so it stays within the rectangle.
    cairo_t* cr = dc->cairo();
    // An inside-frame pen 5 wide is inset by 2, so its centre runs at left + 2.5 and it covers
    // left to left + 5. An ordinary pen of that width starts two pixels outside.
    double inset = pen.style() == PenStyle::InsideFrame ? (pen.width() - 1) / 2.0 : 0;
    double x = r.left + 0.5 + inset, y = r.top + 0.5 + inset;
    double w = width_of(r) - 1 - 2 * inset, h = height_of(r) - 1 - 2 * inset;
    // A pen wider than the rectangle would make these sizes negative, so they stop at zero.
    cairo_rectangle(cr, x, y, std::max(0.0, w), std::max(0.0, h));
    fill_path_with_brush(*dc, cr);
    set_source_color(cr, pen.color());
    cairo_set_line_width(cr, pen.width());
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_stroke(cr);
    return TRUE;
}

BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    auto* dc = dc_from(hdc);
    if (!dc)
        return FALSE;
    IntRect r = normalized({ left, top, right, bottom });
    if (is_empty(r))
        return TRUE;
    Pen const& pen = *dc->pen();
    cairo_t* cr = dc->cairo();
    double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    auto ellipse_path = [&](double rx, double ry) {
        // When the pen is too thick to leave a radius, the path stays empty, and the fill and
        // stroke that follow draw nothing.
        cairo_new_path(cr);
        if (rx <= 0 || ry <= 0)
            return;
        // The scaling applies only while the unit circle is added. Restoring before the stroke
        // keeps the pen equally wide all round.
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
    };
    double rx = width_of(r) / 2.0, ry = height_of(r) / 2.0;
    // The pen's outline lies inside the bounding box.
    double half = pen.is_null() ? 0 : pen.width() / 2.0;
    // Radii shrink by half the pen: a box 20 wide with a pen of 4 gives radius 8, and the stroke's
    // outer edge is back at 10.
    ellipse_path(rx - half, ry - half);
    fill_path_with_brush(*dc, cr);
    if (!pen.is_null()) {
        set_source_color(cr, pen.color());
        cairo_set_line_width(cr, pen.width());
        cairo_stroke(cr);
    }
    // With a null pen nothing has consumed the path that the fill preserved, so it is dropped
    // here.
    cairo_new_path(cr);
    return TRUE;
}

BOOL WINAPI RoundRect(HDC hdc, int left, int top, int right, int bottom, int corner_width, int corner_height)
{
    auto* dc = dc_from(hdc);
    if (!dc)
        return FALSE;
    IntRect r = normalized({ left, top, right, bottom });
    // The corner sizes are whole ellipse diameters, so 8 means a radius of 4. The clamp stops
    // opposite corners from overlapping, and a negative size counts as positive.
    double rx = std::clamp(std::abs(corner_width) / 2.0, 0.0, width_of(r) / 2.0);
    double ry = std::clamp(std::abs(corner_height) / 2.0, 0.0, height_of(r) / 2.0);
    // Radii under one pixel would not show, and a zero radius cannot be used as a scale below.
    if (rx < 1 || ry < 1)
        return Rectangle(hdc, r.left, r.top, r.right, r.bottom);
    Pen const& pen = *dc->pen();
    cairo_t* cr = dc->cairo();
    // The outline runs through the border pixels' centres, as Rectangle's.
    double inset = pen.is_null() ? 0 : 0.5;
    double x0 = r.left + inset, y0 = r.top + inset, x1 = r.right - inset, y1 = r.bottom - inset;
    auto corner = [&](double cx, double cy, double from) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
        cairo_restore(cr);
    };
    cairo_new_path(cr);
    // The corners go clockwise from the top right, as y grows downwards. Cairo joins each arc to
    // the end of the last with a straight side, and closing the path adds the top one.
    corner(x1 - rx, y0 + ry, -M_PI / 2);
    corner(x1 - rx, y1 - ry, 0);
    corner(x0 + rx, y1 - ry, M_PI / 2);
    corner(x0 + rx, y0 + ry, M_PI);
    cairo_close_path(cr);
    fill_path_with_brush(*dc, cr);
    if (!pen.is_null()) {
        set_source_color(cr, pen.color());
        cairo_set_line_width(cr, pen.width());
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    return TRUE;
}

BOOL WINAPI Polyline(HDC hdc, const POINT* points, int count)
{
    auto* dc = dc_from(hdc);
    if (!dc || !points || count < 2)
        return FALSE;
    auto pts = points_from(points, count);
    stroke_polyline(*dc, pts);
    return TRUE;
}

BOOL WINAPI Polygon(HDC hdc, const POINT* points, int count)
{
    auto* dc = dc_from(hdc);
    if (!dc || !points || count < 2)
        return FALSE;
    auto pts = points_from(points, count);
    // A hollow brush skips only the fill. The outline below is still drawn with the pen.
    if (!dc->brush()->is_null()) {
        cairo_t* cr = dc->cairo();
        for (size_t i = 0; i < pts.size(); ++i) {
            if (i == 0)
                cairo_move_to(cr, pts[i].x, pts[i].y);
            else
                cairo_line_to(cr, pts[i].x, pts[i].y);
        }
        cairo_close_path(cr);
        // GDI's default fill mode, ALTERNATE.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        set_source_color(cr, dc->brush()->color());
        cairo_fill(cr);
    }
    // stroke_polyline gets an open list of points, so the first is repeated to close the outline.
    // The fill above closes its own path.
    pts.push_back(pts.front());
    stroke_polyline(*dc, pts);
    return TRUE;
}

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT previous)
{
    auto* dc = dc_from(hdc);
    if (!dc)
        return FALSE;
    // The old position must be handed out before it is overwritten. A caller can pass it back
    // later to restore it.
    if (previous)
        *previous = { dc->current_position().x, dc->current_position().y };
    dc->set_current_position({ x, y });
    return TRUE;
}

BOOL WINAPI LineTo(HDC hdc, int x, int y)
{
    auto* dc = dc_from(hdc);
    if (!dc)
        return FALSE;
    // The line starts where the last MoveToEx or LineTo ended and leaves the position at its own
    // end, so successive calls draw a connected line.
    IntPoint line[] = { dc->current_position(), { x, y } };
    stroke_polyline(*dc, line);
    dc->set_current_position({ x, y });
    return TRUE;
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    auto* dc = dc_from(hdc);
    if (!dc)
        return CLR_INVALID;
    // The clip is tested in surface coordinates, while fill_solid below takes the context's own,
    // so both forms of the point are needed.
    IntPoint p { x + dc->origin().x, y + dc->origin().y };
    if (!contains(dc->clip(), p.x, p.y))
        return CLR_INVALID;
    // The flag byte is removed first, so the value returned is the plain colour and may differ
    // from the argument.
    color = rgb_only(color);
    fill_solid(*dc, { x, y, x + 1, y + 1 }, color);
    return color;
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y)
{
    auto* dc = dc_from(hdc);
    if (!dc)
        return CLR_INVALID;
    IntPoint p { x + dc->origin().x, y + dc->origin().y };
    // Besides following the clip, this test keeps the row and column used below inside the
    // surface.
    if (!contains(dc->clip(), p.x, p.y))
        return CLR_INVALID;
    // pixels() flushes, so earlier Cairo drawing is seen. The pixel's unused top byte is masked
    // off before it is turned back into a COLORREF.
    PixelTarget target = dc->pixels();
    return color_from_pixel(target.row(p.y)[p.x] & rgb_mask);
}
}
