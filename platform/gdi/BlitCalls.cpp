// Exported bit-block transfers: BitBlt, StretchBlt, PatBlt and CE's
// TransparentImage / TransparentBlt.
#include "CallSupport.h"
#include "Raster.h"

#include <cairo.h>

using namespace Gdi;

namespace {

// A named bitmap drawn into `dest` tells its recording what it shows.
void record_picture(DeviceContext& dest, Bitmap const* bitmap, int x, int y, int width, int height)
{
    // Bitmaps without a name leave no trace in the recording. The rectangle is put in order first
    // because StretchBlt may pass negative sizes: x 50 with width -20 is recorded as 30 to 50.
    if (dest.recording() && bitmap && !bitmap->name().empty())
        dest.record(DrawnPiece::Kind::Picture, bitmap->name(), normalized({ x, y, x + width, y + height }));
}

// The result points straight into the surface's memory, so it is usable only while that surface
// lives. The flush makes pending Cairo drawing reach that memory before it is read.
SourcePixels source_of(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    return { cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface),
        { 0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface) } };
}

// One axis of a transfer; a negative size on one side only mirrors.
AxisMapping axis(int dest, int dest_size, int source, int source_size)
{
    AxisMapping m;
    // Taken before the signs are removed below. Two negative sizes cancel out and give an
    // unmirrored copy.
    bool mirror = (dest_size < 0) != (source_size < 0);
    if (dest_size < 0) {
        // A negative size runs backwards from the start pixel, which is itself included: dest 10
        // with size -4 covers 10, 9, 8 and 7, so it becomes start 7, size 4.
        dest += dest_size + 1;
        dest_size = -dest_size;
    }
    if (source_size < 0) {
        source += source_size + 1;
        source_size = -source_size;
    }
    m.dest = dest;
    m.dest_size = dest_size;
    m.source = source;
    m.source_size = source_size;
    m.mirror = mirror;
    return m;
}

// Handles are checked before sizes, so a bad handle fails even when there is nothing to draw,
// while an empty transfer on good handles succeeds.
BOOL transfer(HDC dest_handle, int x, int y, int width, int height, HDC source_handle, int sx, int sy,
    int swidth, int sheight, DWORD rop_code)
{
    auto* dest = dc_from(dest_handle);
    if (!dest)
        return FALSE;
    // The raster operation's index is in bits 16 to 23: SRCCOPY, 0x00CC0020, gives 0xCC.
    uint32_t rop = (rop_code >> 16) & 0xFF;
    DeviceContext* source = nullptr;
    // The source handle is looked up only when the operation reads it, which is what lets PatBlt
    // pass nullptr.
    if (rop_uses_source(rop)) {
        source = dc_from(source_handle);
        if (!source)
            return FALSE;
    }
    if (width == 0 || height == 0 || swidth == 0 || sheight == 0)
        return TRUE;
    BlitOptions options;
    options.rop = rop;
    if (rop_uses_pattern(rop)) {
        // A hollow brush has no pattern to paint with.
        if (dest->brush()->is_null())
            return TRUE;
        options.pattern = pixel_from_color(dest->brush()->color());
    }
    // Blitting works in surface coordinates, so each side is shifted by its own context's origin,
    // the source's further down once it is known to exist.
    IntPoint o = dest->origin();
    AxisMapping mx = axis(x + o.x, width, sx, swidth);
    AxisMapping my = axis(y + o.y, height, sy, sheight);
    SourcePixels pixels;
    if (source) {
        pixels = source_of(source->surface());
        mx.source += source->origin().x;
        my.source += source->origin().y;
    }
    PixelTarget target = dest->pixels();
    // The blit writes behind Cairo's back. The rectangle it returns tells Cairo which pixels to
    // read again.
    dest->pixels_changed(blit(target, mx, my, source ? &pixels : nullptr, options));
    if (source)
        record_picture(*dest, source->bitmap(), x, y, width, height);
    return TRUE;
}

}

extern "C" {

BOOL WINAPI BitBlt(
    HDC dest, int x, int y, int width, int height, HDC source, int source_x, int source_y, DWORD rop)
{
    // Unlike StretchBlt, negative sizes do not mirror here: nothing is drawn, and the result only
    // says whether the destination is valid.
    if (width < 0 || height < 0)
        return dc_from(dest) ? TRUE : FALSE;
    return transfer(dest, x, y, width, height, source, source_x, source_y, width, height, rop);
}

BOOL WINAPI StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x, int source_y,
    int source_width, int source_height, DWORD rop)
{
    return transfer(dest, x, y, width, height, source, source_x, source_y, source_width, source_height, rop);
}

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop)
{
    uint32_t index = (rop >> 16) & 0xFF;
    if (rop_uses_source(index))
        return FALSE;
    // Ordering the corners keeps negative sizes away from axis(), which would place them one pixel
    // further on: x 20 with width -5 fills 15 to 19 here, not 16 to 20.
    IntRect r = normalized({ x, y, x + width, y + height });
    return transfer(
        hdc, r.left, r.top, width_of(r), height_of(r), nullptr, 0, 0, width_of(r), height_of(r), rop);
}

BOOL WINAPI TransparentImage(HDC dest_handle, LONG x, LONG y, LONG width, LONG height, HANDLE source_handle,
    LONG source_x, LONG source_y, LONG source_width, LONG source_height, COLORREF transparent)
{
    auto* dest = dc_from(dest_handle);
    if (!dest || width <= 0 || height <= 0 || source_width <= 0 || source_height <= 0)
        return FALSE;
    // The source is either a device context or a bitmap.
    SourcePixels pixels;
    IntPoint source_origin;
    Bitmap const* bitmap = nullptr;
    auto* object = object_from_handle(source_handle);
    if (!object)
        return FALSE;
    // The kind must be tested before the cast, since the handle may name any GDI object. A bare
    // bitmap has no origin, so source_origin keeps its initial value in that branch.
    if (object->kind() == ObjectKind::DeviceContext) {
        auto* source = static_cast<DeviceContext*>(object);
        pixels = source_of(source->surface());
        source_origin = source->origin();
        bitmap = source->bitmap();
    } else if (object->kind() == ObjectKind::Bitmap) {
        bitmap = static_cast<Bitmap*>(object);
        pixels = source_of(bitmap->surface());
    } else {
        return FALSE;
    }
    IntPoint o = dest->origin();
    AxisMapping mx = axis(x + o.x, width, source_x + source_origin.x, source_width);
    AxisMapping my = axis(y + o.y, height, source_y + source_origin.y, source_height);
    BlitOptions options;
    // The key colour is turned into the surface's pixel layout so that it can be compared with
    // source pixels: 0x000000FF, red, becomes 0x00FF0000.
    options.transparent = pixel_from_color(rgb_only(transparent));
    PixelTarget target = dest->pixels();
    dest->pixels_changed(blit(target, mx, my, &pixels, options));
    record_picture(*dest, bitmap, x, y, width, height);
    return TRUE;
}

BOOL WINAPI TransparentBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x,
    int source_y, int source_width, int source_height, UINT transparent)
{
    return TransparentImage(
        dest, x, y, width, height, source, source_x, source_y, source_width, source_height, transparent);
}
}
