// A screen-sized surface with a device context on it, for drawing tests
// that need no window manager.
#pragma once

#include <GdiDevice.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <windows.h>

// Each test gets a fresh in-memory cairo surface and a device context that draws on it, so GDI
// output can be read back pixel by pixel. Drawing goes through hdc into the surface, while clear,
// at and the counting helpers bypass the context and touch the pixel memory directly. The flush
// and mark-dirty calls keep cairo in step with that direct access. The free helpers below build
// fonts, filled bitmaps and filled rectangles for the tests.
class GdiScreen : public ::testing::Test {
protected:
    static constexpr int width = 176;
    static constexpr int height = 220;

    void SetUp() override
    {
        // Dpi and screen size live outside the fixture, so they are set again before each test in
        // case an earlier one changed them.
        Gdi::set_screen_dpi(96);
        Gdi::set_screen_size(width, height);
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        hdc = make_dc(0, 0, { 0, 0, width, height });
        // A new cairo image surface starts zeroed, which is black in this format; the tests expect
        // white.
        clear(RGB(255, 255, 255));
    }

    void TearDown() override
    {
        // The context draws on the surface, so it goes first.
        Gdi::destroy_surface_dc(hdc);
        cairo_surface_destroy(surface);
    }

    HDC make_dc(int x, int y, Gdi::IntRect clip)
    {
        return static_cast<HDC>(Gdi::create_surface_dc(surface, x, y, clip));
    }

    void clear(COLORREF color)
    {
        cairo_surface_flush(surface);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                row(y)[x] = to_pixel(color);
        cairo_surface_mark_dirty(surface);
    }

    // The colour at a surface pixel, as a COLORREF.
    COLORREF at(int x, int y)
    {
        cairo_surface_flush(surface);
        uint32_t p = row(y)[x];
        // The top byte of an RGB24 pixel is unused and is dropped here, so it cannot upset a
        // comparison.
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

    // How many pixels in a surface rectangle are not `color`.
    int count_not(COLORREF color, RECT r)
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += at(x, y) != color;
        return n;
    }

    // The bounds of the pixels that differ from `background` (empty when
    // none do).
    RECT ink_bounds(COLORREF background, RECT area = { 0, 0, width, height })
    {
        // The bounds start inside out, so the first differing pixel sets all four edges: a lone
        // pixel at (7, 9) gives 7, 9, 8, 10. If none differs, right stays at or below left.
        RECT b { area.right, area.bottom, area.left, area.top };
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (at(x, y) != background) {
                    b.left = std::min<LONG>(b.left, x);
                    b.top = std::min<LONG>(b.top, y);
                    b.right = std::max<LONG>(b.right, x + 1);
                    b.bottom = std::max<LONG>(b.bottom, y + 1);
                }
        if (b.right <= b.left)
            return {};
        return b;
    }

    // COLORREF keeps red in the low byte and cairo keeps it in the high one of the three: RGB(200,
    // 0, 0) is 0x0000C8 and becomes 0xC80000.
    static uint32_t to_pixel(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
    uint32_t* row(int y)
    {
        // The stride is in bytes, so it is added before the cast to pixels. Nothing checks y,
        // which must lie within the surface.
        return reinterpret_cast<uint32_t*>(
            cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface));
    }

    cairo_surface_t* surface { nullptr };
    HDC hdc { nullptr };
};

inline HFONT make_font(LONG height, LONG weight = FW_NORMAL)
{
    LOGFONTW lf {};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    return CreateFontIndirectW(&lf);
}

// A memory context holding a new bitmap filled with one colour. The caller
// deletes both (context first).
struct MemoryBitmap {
    HDC dc { nullptr };
    HBITMAP bitmap { nullptr };
    HGDIOBJ previous { nullptr };

    MemoryBitmap(HDC compatible, int w, int h, COLORREF fill)
    {
        dc = CreateCompatibleDC(compatible);
        bitmap = CreateCompatibleBitmap(compatible, w, h);
        previous = SelectObject(dc, bitmap);
        HBRUSH brush = CreateSolidBrush(fill);
        RECT all { 0, 0, w, h };
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    ~MemoryBitmap()
    {
        // A bitmap cannot be deleted while it is selected, so the original one goes back into the
        // context first.
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
};

inline void fill(HDC hdc, RECT r, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(hdc, &r, brush);
    DeleteObject(brush);
}
