// A device context: where drawing goes (the screen surface at an origin, or
// the bitmap selected into a memory context), the clip, the selected pen,
// brush, font and bitmap, and the text and background state.
#pragma once

#include "DrawRecording.h"
#include "Objects.h"

#include <optional>

typedef struct _cairo cairo_t;

namespace Gdi {

// Direct access to the pixels of a context's target, in surface coordinates.
struct PixelTarget {
    unsigned char* data { nullptr };
    int stride { 0 };
    IntRect clip;
    IntPoint origin;

    uint32_t* row(int y) const
    {
        return reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    }
};

enum class BackgroundMode {
    Transparent = 1,
    Opaque = 2,
};

class DeviceContext final : public GdiObject {
public:
    enum class Type {
        Surface,
        Memory,
    };

    // `clip` is in surface coordinates.
    DeviceContext(cairo_surface_t* surface, IntPoint origin, IntRect clip);
    // A memory context holding the stock one-pixel bitmap.
    DeviceContext();
    ~DeviceContext() override;

    Type type() const { return m_type; }
    cairo_surface_t* surface() const;
    IntPoint origin() const { return m_origin; }

    // What drawing may touch, in surface coordinates: the window's (or the
    // bitmap's) area narrowed by the program's clip.
    IntRect clip() const;
    // The same in the context's own coordinates.
    IntRect logical_clip() const { return translated(clip(), -m_origin.x, -m_origin.y); }
    void narrow_window_clip(IntRect surface_clip);
    // The program's clip (IntersectClipRect, SelectClipRgn), in the
    // context's coordinates; nullopt for none.
    std::optional<IntRect> const& program_clip() const { return m_program_clip; }
    void set_program_clip(std::optional<IntRect>);

    Pen* pen() const { return m_pen; }
    Brush* brush() const { return m_brush; }
    Font* font() const { return m_font; }
    Bitmap* bitmap() const { return m_bitmap; }
    // Selects a pen, brush, font or bitmap; returns what it replaces, or
    // nullptr when the object cannot be selected here.
    GdiObject* select(GdiObject*);

    ColorRef text_color() const { return m_text_color; }
    void set_text_color(ColorRef c) { m_text_color = c; }
    ColorRef background_color() const { return m_background_color; }
    void set_background_color(ColorRef c) { m_background_color = c; }
    BackgroundMode background_mode() const { return m_background_mode; }
    void set_background_mode(BackgroundMode m) { m_background_mode = m; }
    unsigned text_align() const { return m_text_align; }
    void set_text_align(unsigned a) { m_text_align = a; }
    IntPoint current_position() const { return m_current_position; }
    void set_current_position(IntPoint p) { m_current_position = p; }

    // The recording drawing calls report to (DrawRecording.h), or nullptr.
    DrawRecording* recording() const { return m_recording; }
    void set_recording(DrawRecording* recording) { m_recording = recording; }
    // Reports a text or picture drawn at `logical` (the context's
    // coordinates) to the recording, when there is one and it is visible.
    void record(DrawnPiece::Kind, std::u16string_view words, IntRect logical);

    // A Cairo context on the target in the context's coordinates, clipped
    // to clip(), shapes not antialiased. Owned by the device context.
    cairo_t* cairo();
    // The target's pixels, flushed for reading and writing; call
    // pixels_changed() for what was written.
    PixelTarget pixels();
    void pixels_changed(IntRect surface_rect);

private:
    void invalidate_cairo();
    void swap_selection(GdiObject* old_object, GdiObject* new_object);

    Type m_type;
    cairo_surface_t* m_surface { nullptr }; // surface contexts only
    IntPoint m_origin;
    IntRect m_window_clip;
    std::optional<IntRect> m_program_clip;

    Pen* m_pen;
    Brush* m_brush;
    Font* m_font;
    Bitmap* m_bitmap { nullptr }; // memory contexts only

    ColorRef m_text_color { 0x000000 };
    ColorRef m_background_color { 0xFFFFFF };
    BackgroundMode m_background_mode { BackgroundMode::Opaque };
    unsigned m_text_align { 0 };
    IntPoint m_current_position;

    DrawRecording* m_recording { nullptr };

    cairo_t* m_cairo { nullptr };
    cairo_surface_t* m_cairo_surface { nullptr };
    bool m_cairo_clip_valid { false };
};

}
