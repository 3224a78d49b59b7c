// The window manager's and the device's side of GDI: contexts on the screen
// surface and access to bitmap pixels.
#include "GdiDevice.h"
#include "DeviceContext.h"

#include <atomic>
#include <cairo.h>

namespace Gdi {

// Gives the window manager contexts and brushes as opaque handles from the shared object table,
// entered uncounted so live_object_count ignores them. Functions that take a handle look it up by
// type first, and do nothing or return null when it does not match. System colours flow the other
// way: the window manager installs a resolver, and system_color calls it on demand.
void* create_surface_dc(cairo_surface_t* surface, int origin_x, int origin_y, IntRect clip)
{
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE
        || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_RGB24)
        return nullptr;
    auto dc = std::make_unique<DeviceContext>(surface, IntPoint { origin_x, origin_y }, clip);
    return register_object(std::move(dc), Counted::No);
}

void destroy_surface_dc(void* hdc)
{
    auto* dc = object_from_handle<DeviceContext>(hdc);
    if (dc && dc->type() == DeviceContext::Type::Surface)
        destroy_object(dc);
}

void set_surface_dc_clip(void* hdc, IntRect clip)
{
    auto* dc = object_from_handle<DeviceContext>(hdc);
    if (dc && dc->type() == DeviceContext::Type::Surface)
        dc->narrow_window_clip(clip);
}

cairo_surface_t* bitmap_surface(void* hbitmap)
{
    auto* bitmap = object_from_handle<Bitmap>(hbitmap);
    if (!bitmap)
        return nullptr;
    // Flushing completes pending cairo drawing, so a caller that reads the pixels directly sees
    // it. The bitmap still owns the surface.
    cairo_surface_flush(bitmap->surface());
    return bitmap->surface();
}

void* create_permanent_brush(uint32_t colorref)
{
    auto brush = std::make_unique<Brush>(Brush::Style::Solid, rgb_only(colorref));
    // The stock mark makes DeleteObject answer TRUE yet leave the brush alive.
    brush->set_stock();
    return register_object(std::move(brush), Counted::No);
}

namespace {
    std::atomic<SystemColorResolver> g_system_colors { nullptr };
}

void set_system_color_resolver(SystemColorResolver resolver)
{
    g_system_colors = resolver;
}

std::optional<ColorRef> system_color(int index)
{
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // replaces the resolver in between.
    SystemColorResolver resolver = g_system_colors.load();
    if (!resolver)
        return std::nullopt;
    return rgb_only(resolver(index));
}

}
