// The GDI objects behind HPEN, HBRUSH, HFONT, HBITMAP and HRGN, and the table
// that turns handles back into objects. A handle is the object's address,
// but only after the table has confirmed it is live, so a stale or made-up
// handle fails cleanly instead of crashing.
#pragma once

#include "Color.h"
#include "Geometry.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace Gdi {

class DeviceContext;

enum class ObjectKind {
    Pen,
    Brush,
    Font,
    Bitmap,
    Region,
    DeviceContext,
};

class GdiObject {
public:
    virtual ~GdiObject() = default;
    ObjectKind kind() const { return m_kind; }
    bool is_stock() const { return m_stock; }
    void set_stock() { m_stock = true; }

    // How many device contexts hold this object selected; such an object
    // cannot be deleted.
    // Atomic because stock objects are shared by every device's thread.
    int selection_count() const { return m_selections.load(std::memory_order_relaxed); }
    void add_selection() { m_selections.fetch_add(1, std::memory_order_relaxed); }
    void remove_selection() { m_selections.fetch_sub(1, std::memory_order_relaxed); }

protected:
    explicit GdiObject(ObjectKind kind)
        : m_kind(kind)
    {
    }

private:
    ObjectKind m_kind;
    bool m_stock { false };
    std::atomic<int> m_selections { 0 };
};

enum class PenStyle {
    Solid,
    Dash,
    Dot,
    DashDot,
    DashDotDot,
    Null,
    InsideFrame,
};

class Pen final : public GdiObject {
public:
    Pen(PenStyle style, int width, ColorRef color)
        : GdiObject(ObjectKind::Pen)
        , m_style(style)
        , m_width(width)
        , m_color(color)
    {
    }
    PenStyle style() const { return m_style; }
    int width() const { return m_width; }
    ColorRef color() const { return m_color; }
    bool is_null() const { return m_style == PenStyle::Null; }
    // One-pixel pens are drawn pixel by pixel; wider ones as strokes.
    bool is_cosmetic() const { return m_width <= 1; }

private:
    PenStyle m_style;
    int m_width;
    ColorRef m_color;
};

class Brush final : public GdiObject {
public:
    enum class Style {
        Solid,
        Null,
    };
    Brush(Style style, ColorRef color)
        : GdiObject(ObjectKind::Brush)
        , m_style(style)
        , m_color(color)
    {
    }
    Style style() const { return m_style; }
    ColorRef color() const { return m_color; }
    bool is_null() const { return m_style == Style::Null; }

private:
    Style m_style;
    ColorRef m_color;
};

// What a font asks for, in GDI's terms: `height` negative for the character
// (em) height, positive for the cell height, 0 for the default size.
struct FontRequest {
    int height { 0 };
    int weight { 400 };
    bool italic { false };
    bool underline { false };
    bool strike_out { false };
    std::u16string face;
    // Kept only so GetObjectW gives back what was asked for.
    int width { 0 };
    int escapement { 0 };
    int orientation { 0 };
    int char_set { 0 };
    int out_precision { 0 };
    int clip_precision { 0 };
    int quality { 0 };
    int pitch_and_family { 0 };
};

class Font final : public GdiObject {
public:
    enum class Sizing {
        Fixed,
        // The system font: its size follows the screen's dpi.
        System,
    };
    Font(FontRequest request, Sizing sizing)
        : GdiObject(ObjectKind::Font)
        , m_request(std::move(request))
        , m_sizing(sizing)
    {
    }
    // The request with the height the font draws at now.
    FontRequest request() const;

private:
    FontRequest m_request;
    Sizing m_sizing;
};

// Pixels live in a CAIRO_FORMAT_RGB24 image surface whatever depth the
// bitmap was made with; the depth is kept for GetObjectW.
class Bitmap final : public GdiObject {
public:
    Bitmap(cairo_surface_t* surface, int bits_per_pixel);
    ~Bitmap() override;
    static std::unique_ptr<Bitmap> create(int width, int height, int bits_per_pixel);

    cairo_surface_t* surface() const { return m_surface; }
    int width() const;
    int height() const;
    int bits_per_pixel() const { return m_bits_per_pixel; }
    uint32_t* row(int y) const;

    // A bitmap is selected into at most one memory context at a time
    // (the stock one-pixel bitmap excepted).
    DeviceContext* owner() const { return m_owner; }
    void set_owner(DeviceContext* dc) { m_owner = dc; }

    // What the picture means in words, for recordings; empty when unnamed.
    std::u16string const& name() const { return m_name; }
    void set_name(std::u16string name) { m_name = std::move(name); }

private:
    cairo_surface_t* m_surface;
    std::u16string m_name;
    int m_bits_per_pixel;
    DeviceContext* m_owner { nullptr };
};

class Region final : public GdiObject {
public:
    explicit Region(IntRect rect)
        : GdiObject(ObjectKind::Region)
        , m_rect(rect)
    {
    }
    IntRect rect() const { return m_rect; }

private:
    IntRect m_rect;
};

enum class Counted {
    No,
    Yes,
};

// Takes ownership and returns the handle. Counted objects make up
// live_object_count() until destroyed.
void* register_object(std::unique_ptr<GdiObject>, Counted);
// The live object behind a handle, or nullptr.
GdiObject* object_from_handle(void const* handle);
template<typename T> T* object_from_handle(void const* handle)
{
    return dynamic_cast<T*>(object_from_handle(handle));
}
// Removes and destroys; false for an unknown handle.
bool destroy_object(void const* handle);

// Stock objects by GetStockObject index; nullptr for an unknown index.
GdiObject* stock_object(int index);
Pen* stock_black_pen();
Brush* stock_white_brush();
Font* stock_system_font();
Bitmap* stock_default_bitmap();

// The colour of a system colour index, when the window manager has said
// how to find it.
std::optional<ColorRef> system_color(int index);

int screen_dpi();
int screen_width();
int screen_height();

}
