// Device contexts: target selection, clipping and the Cairo context that
// shapes and text are drawn with.
#include "DeviceContext.h"

#include <cairo.h>

namespace Gdi {

static IntRect surface_bounds(cairo_surface_t* surface)
{
    return { 0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface) };
}

// The clip is cut to the surface here and can only shrink later, so clip() never reaches outside
// the pixels. m_bitmap stays null in this kind of context.
DeviceContext::DeviceContext(cairo_surface_t* surface, IntPoint origin, IntRect clip)
    : GdiObject(ObjectKind::DeviceContext)
    , m_type(Type::Surface)
    , m_surface(surface)
    , m_origin(origin)
    , m_window_clip(intersected(clip, surface_bounds(surface)))
    , m_pen(stock_black_pen())
    , m_brush(stock_white_brush())
    , m_font(stock_system_font())
{
    // This reference keeps the surface alive as long as the context and is given back in the
    // destructor. The selection counts below are paired in the same way.
    cairo_surface_reference(m_surface);
    m_pen->add_selection();
    m_brush->add_selection();
    m_font->add_selection();
}

DeviceContext::DeviceContext()
    : GdiObject(ObjectKind::DeviceContext)
    , m_type(Type::Memory)
    , m_pen(stock_black_pen())
    , m_brush(stock_white_brush())
    , m_font(stock_system_font())
    , m_bitmap(stock_default_bitmap())
{
    m_pen->add_selection();
    m_brush->add_selection();
    m_font->add_selection();
    m_bitmap->add_selection();
}

DeviceContext::~DeviceContext()
{
    // The Cairo context goes first, while the surface it draws on is still held.
    invalidate_cairo();
    m_pen->remove_selection();
    m_brush->remove_selection();
    m_font->remove_selection();
    if (m_bitmap) {
        m_bitmap->remove_selection();
        // The bitmap outlives this context, so its link back is cleared to let another memory
        // context select it.
        if (m_bitmap->owner() == this)
            m_bitmap->set_owner(nullptr);
    }
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

// A memory context asks its bitmap each time, so the answer follows every selection.
cairo_surface_t* DeviceContext::surface() const
{
    return m_type == Type::Surface ? m_surface : m_bitmap->surface();
}

IntRect DeviceContext::clip() const
{
    IntRect base
        = m_type == Type::Surface ? m_window_clip : IntRect { 0, 0, m_bitmap->width(), m_bitmap->height() };
    // The program's clip is kept in the context's coordinates and moved by the origin here. It can
    // only narrow the base area, never widen it.
    if (!m_program_clip)
        return base;
    return intersected(base, translated(*m_program_clip, m_origin.x, m_origin.y));
}

void DeviceContext::narrow_window_clip(IntRect surface_clip)
{
    m_window_clip = intersected(m_window_clip, surface_clip);
    // The Cairo clip is not touched now. cairo() rebuilds it on its next call.
    m_cairo_clip_valid = false;
}

void DeviceContext::set_program_clip(std::optional<IntRect> clip)
{
    m_program_clip = clip;
    m_cairo_clip_valid = false;
}

void DeviceContext::swap_selection(GdiObject* old_object, GdiObject* new_object)
{
    // Adding before removing matters when an object replaces itself: its count never drops to zero
    // in between.
    new_object->add_selection();
    old_object->remove_selection();
}

GdiObject* DeviceContext::select(GdiObject* object)
{
    GdiObject* previous = nullptr;
    switch (object->kind()) {
    case ObjectKind::Pen:
        previous = m_pen;
        swap_selection(m_pen, object);
        m_pen = static_cast<Pen*>(object);
        return previous;
    case ObjectKind::Brush:
        previous = m_brush;
        swap_selection(m_brush, object);
        m_brush = static_cast<Brush*>(object);
        return previous;
    case ObjectKind::Font:
        previous = m_font;
        swap_selection(m_font, object);
        m_font = static_cast<Font*>(object);
        return previous;
    case ObjectKind::Bitmap: {
        // Only a memory context holds a bitmap, and a bitmap sits in one
        // memory context at a time.
        if (m_type != Type::Memory)
            return nullptr;
        auto* bitmap = static_cast<Bitmap*>(object);
        // Refusal comes before any state changes, so a failed selection leaves the old bitmap in
        // place. Selecting this context's own bitmap again is allowed.
        if (!bitmap->is_stock() && bitmap->owner() && bitmap->owner() != this)
            return nullptr;
        previous = m_bitmap;
        swap_selection(m_bitmap, object);
        // The old link is cleared before the new one is set. In the other order, selecting the
        // same bitmap again would leave it without an owner.
        if (m_bitmap->owner() == this)
            m_bitmap->set_owner(nullptr);
        m_bitmap = bitmap;
        if (!bitmap->is_stock())
            bitmap->set_owner(this);
        // The cached Cairo context still draws on the old bitmap's surface.
        invalidate_cairo();
        return previous;
    }
    case ObjectKind::Region:
    case ObjectKind::DeviceContext:
        return nullptr;
    }
    return nullptr;
}

void DeviceContext::invalidate_cairo()
{
    if (m_cairo)
        cairo_destroy(m_cairo);
    m_cairo = nullptr;
    m_cairo_surface = nullptr;
    m_cairo_clip_valid = false;
}

// The Cairo context is made on first use and kept until the target changes. Callers get an empty
// path, but a colour, line width or fill rule set by one caller is still there for the next.
cairo_t* DeviceContext::cairo()
{
    cairo_surface_t* target = surface();
    if (m_cairo && m_cairo_surface != target)
        invalidate_cairo();
    if (!m_cairo) {
        m_cairo = cairo_create(target);
        m_cairo_surface = target;
        cairo_translate(m_cairo, m_origin.x, m_origin.y);
        cairo_set_antialias(m_cairo, CAIRO_ANTIALIAS_NONE);
    }
    if (!m_cairo_clip_valid) {
        // The logical clip is used because the origin's translation is already in force. The reset
        // is needed since cairo_clip only intersects with the clip it finds.
        IntRect c = logical_clip();
        cairo_reset_clip(m_cairo);
        cairo_new_path(m_cairo);
        cairo_rectangle(m_cairo, c.left, c.top, width_of(c), height_of(c));
        cairo_clip(m_cairo);
        m_cairo_clip_valid = true;
    }
    cairo_new_path(m_cairo);
    return m_cairo;
}

PixelTarget DeviceContext::pixels()
{
    cairo_surface_t* target = surface();
    // Shapes drawn through Cairo must be in memory before the pixels are accessed directly.
    cairo_surface_flush(target);
    return { cairo_image_surface_get_data(target), cairo_image_surface_get_stride(target), clip(), m_origin };
}

// The rectangle is in surface coordinates, as pixels() hands them out, not in the context's own.
void DeviceContext::pixels_changed(IntRect r)
{
    if (is_empty(r))
        return;
    cairo_surface_mark_dirty_rectangle(surface(), r.left, r.top, width_of(r), height_of(r));
}

}
