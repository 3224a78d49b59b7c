// The handle table of GDI objects, the stock objects, and the screen values
// (dpi and size) that the device sets and GetDeviceCaps reports.
#include "Objects.h"

#include <atomic>
#include <cairo.h>
#include <mutex>
#include <unordered_map>

namespace Gdi {

namespace {

    // Keeps every GDI object reachable by its address: register_object enters it,
    // object_from_handle confirms it is still there, and destroy_object takes it out and deletes
    // it, all under one lock. The stock objects are built on first use and go into the same table
    // uncounted, so they resolve like any other handle. The screen's dpi and size are separate
    // atomics read without the lock, and the dpi also sets the height of the system font.
    struct ObjectTable {
        std::mutex lock;
        std::unordered_map<GdiObject const*, Counted> objects;
        int live_counted { 0 };
    };

    ObjectTable& table()
    {
        static ObjectTable* instance = new ObjectTable; // never destroyed: stock objects live to exit
        return *instance;
    }

    std::atomic<int> g_screen_dpi { 96 };
    std::atomic<int> g_screen_width { 176 };
    std::atomic<int> g_screen_height { 220 };

    // The system font's size in points; its pixel height follows the dpi.
    constexpr int system_font_points = 9;

}

void* register_object(std::unique_ptr<GdiObject> object, Counted counted)
{
    auto& t = table();
    std::lock_guard guard(t.lock);
    GdiObject* raw = object.release();
    t.objects.emplace(raw, counted);
    if (counted == Counted::Yes)
        ++t.live_counted;
    return raw;
}

// The address is only compared with the table's keys and never followed, so a stale handle costs a
// failed lookup. The lock is released on return and does not keep the object alive for the caller.
GdiObject* object_from_handle(void const* handle)
{
    if (!handle)
        return nullptr;
    auto& t = table();
    std::lock_guard guard(t.lock);
    auto it = t.objects.find(static_cast<GdiObject const*>(handle));
    if (it == t.objects.end())
        return nullptr;
    return const_cast<GdiObject*>(it->first);
}

// Does not look at stock marks or selections; DeleteObject makes those checks before it calls
// this.
bool destroy_object(void const* handle)
{
    GdiObject* object = nullptr;
    {
        auto& t = table();
        std::lock_guard guard(t.lock);
        auto it = t.objects.find(static_cast<GdiObject const*>(handle));
        if (it == t.objects.end())
            return false;
        if (it->second == Counted::Yes)
            --t.live_counted;
        object = const_cast<GdiObject*>(it->first);
        t.objects.erase(it);
    }
    // Deleted after the lock is released, so a destructor that uses the table cannot deadlock on
    // the non-recursive mutex. As the entry is already gone, a second caller with the same handle
    // gets false instead of deleting twice.
    delete object;
    return true;
}

int live_object_count()
{
    auto& t = table();
    std::lock_guard guard(t.lock);
    return t.live_counted;
}

FontRequest Font::request() const
{
    // A height of 0 asks for the default size, which is the system font's.
    if (m_sizing == Sizing::Fixed && m_request.height != 0)
        return m_request;
    FontRequest r = m_request;
    // Negative, because it is a character height: 9 points at 96 dpi give -864 / 72 = -12, and at
    // 120 dpi -15. It is worked out on each call, so a later dpi change reaches fonts that already
    // exist.
    r.height = -(system_font_points * screen_dpi()) / 72;
    return r;
}

// Takes over the caller's reference to the surface, which the destructor releases.
Bitmap::Bitmap(cairo_surface_t* surface, int bits_per_pixel)
    : GdiObject(ObjectKind::Bitmap)
    , m_surface(surface)
    , m_bits_per_pixel(bits_per_pixel)
{
}

Bitmap::~Bitmap()
{
    cairo_surface_destroy(m_surface);
}

std::unique_ptr<Bitmap> Bitmap::create(int width, int height, int bits_per_pixel)
{
    // Larger than any screen by far; refusing it keeps a bad size from
    // asking for gigabytes.
    constexpr int max_side = 16384;
    constexpr int64_t max_pixels = 16 * 1024 * 1024;
    // Both limits apply: 16384 by 1024 is exactly max_pixels and passes, 16384 by 1025 does not.
    if (width <= 0 || height <= 0 || width > max_side || height > max_side
        || int64_t(width) * height > max_pixels)
        return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // On failure cairo returns an error surface and not null, so the status has to be asked.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // New image surfaces are zeroed: black, as a fresh bitmap shows.
    return std::make_unique<Bitmap>(surface, bits_per_pixel);
}

int Bitmap::width() const
{
    return cairo_image_surface_get_width(m_surface);
}
int Bitmap::height() const
{
    return cairo_image_surface_get_height(m_surface);
}

// The caller must keep y within the height, and after writing pixels must mark the surface dirty
// as CreateBitmap does.
uint32_t* Bitmap::row(int y) const
{
    auto* data = cairo_image_surface_get_data(m_surface);
    // The stride counts bytes, so it is added before the cast to pixels.
    return reinterpret_cast<uint32_t*>(
        data + static_cast<size_t>(y) * cairo_image_surface_get_stride(m_surface));
}

namespace {

    struct StockObjects {
        // Indexed by the GetStockObject number. Slot 9 is never filled and gives null, as an index
        // out of range does.
        GdiObject* by_index[18] {};
        Bitmap* default_bitmap { nullptr };
    };

    template<typename T> T* make_stock(std::unique_ptr<T> object)
    {
        object->set_stock();
        // Casting from void* relies on the GdiObject base lying at the start of T.
        return static_cast<T*>(register_object(std::move(object), Counted::No));
    }

    StockObjects const& stock()
    {
        // Built once, even when several threads ask first together. Registering takes the table's
        // lock, so stock() must not be called while that lock is held.
        static StockObjects const objects = [] {
            StockObjects s;
            auto brush
                = [](ColorRef c) { return make_stock(std::make_unique<Brush>(Brush::Style::Solid, c)); };
            s.by_index[0] = brush(0xFFFFFF);
            s.by_index[1] = brush(0xC0C0C0);
            s.by_index[2] = brush(0x808080);
            s.by_index[3] = brush(0x404040);
            s.by_index[4] = brush(0x000000);
            s.by_index[5] = make_stock(std::make_unique<Brush>(Brush::Style::Null, 0));
            s.by_index[6] = make_stock(std::make_unique<Pen>(PenStyle::Solid, 1, 0xFFFFFF));
            s.by_index[7] = make_stock(std::make_unique<Pen>(PenStyle::Solid, 1, 0x000000));
            s.by_index[8] = make_stock(std::make_unique<Pen>(PenStyle::Null, 1, 0));
            // The device has one family; every stock font is the system font.
            Font* system = make_stock(std::make_unique<Font>(FontRequest {}, Font::Sizing::System));
            for (int i = 10; i <= 17; ++i)
                s.by_index[i] = system;
            s.by_index[15] = nullptr; // DEFAULT_PALETTE: the device has no palettes
            // What a fresh memory context holds: one monochrome pixel.
            s.default_bitmap = make_stock(Bitmap::create(1, 1, 1));
            return s;
        }();
        return objects;
    }

}

GdiObject* stock_object(int index)
{
    if (index < 0 || index >= 18)
        return nullptr;
    return stock().by_index[index];
}

Pen* stock_black_pen()
{
    return static_cast<Pen*>(stock().by_index[7]);
}
Brush* stock_white_brush()
{
    return static_cast<Brush*>(stock().by_index[0]);
}
Font* stock_system_font()
{
    // Slot 13 is one of several that hold the same font.
    return static_cast<Font*>(stock().by_index[13]);
}
Bitmap* stock_default_bitmap()
{
    return stock().default_bitmap;
}

int screen_dpi()
{
    return g_screen_dpi.load();
}
int screen_width()
{
    return g_screen_width.load();
}
int screen_height()
{
    return g_screen_height.load();
}

void set_screen_dpi(int dpi)
{
    // Zero and negative values are ignored, which keeps the division in GetDeviceCaps valid.
    if (dpi > 0)
        g_screen_dpi = dpi;
}

void set_screen_size(int width, int height)
{
    // Both sides must be positive, or neither is changed.
    if (width > 0 && height > 0) {
        g_screen_width = width;
        g_screen_height = height;
    }
}

}
