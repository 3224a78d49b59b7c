// Draws the title bar: the foreground window's caption and the time.
#include "TitleBar.h"

#include <gdi/GdiDevice.h>
#include <kernel/Environment.h>
#include <user/Text16.h>

#include <windows.h>

#include <cairo.h>

namespace Device {

// Paints a strip across the top of the screen surface and writes two texts on it. The background
// is filled with cairo first, and its context is destroyed before GDI opens a device context on
// the same surface for the text. The two text functions keep no state: they read the window and
// the time afresh on every call.
std::u16string title_bar_caption()
{
    HWND foreground = GetForegroundWindow();
    if (!foreground)
        return {};
    char16_t buffer[128];
    int length = GetWindowTextW(foreground, buffer, 128);
    return { buffer, size_t(length > 0 ? length : 0) };
}

std::u16string title_bar_time()
{
    char16_t buffer[32];
    // The returned length counts the terminating null, which the next line drops; 0 means failure
    // and gives an empty text.
    int length = GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, nullptr, nullptr, buffer, 32);
    return length > 1 ? std::u16string(buffer, size_t(length - 1)) : std::u16string();
}

// The caption and the time in the platform's default face, through GDI, so
// they fall back to other faces for other scripts as every text does.
static void draw_text(HDC dc, std::u16string const& text, RECT area, UINT align)
{
    DrawTextW(dc, reinterpret_cast<LPCWSTR>(text.c_str()), int(text.size()), &area,
        align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void draw_title_bar(cairo_surface_t* screen, User::ScreenProfile const& profile, Kernel::Clock const&)
{
    int height = profile.title_bar_height;
    cairo_t* cr = cairo_create(screen);
    cairo_rectangle(cr, 0, 0, profile.width, height);
    cairo_set_source_rgb(cr, 0.0, 0.2, 0.6);
    cairo_fill(cr);
    cairo_destroy(cr);

    HDC dc = static_cast<HDC>(Gdi::create_surface_dc(screen, 0, 0, { 0, 0, profile.width, height }));
    if (!dc)
        return;
    LOGFONTW logical {};
    // A negative height sets the character height, not the cell height: a 26 pixel bar gives 15.6
    // + 0.5, cut to -16.
    logical.lfHeight = -int(height * 0.6 + 0.5);
    logical.lfWeight = FW_BOLD;
    HFONT font = CreateFontIndirectW(&logical);
    HGDIOBJ old_font = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    int margin = 3;
    // At width 240 the time gets 80 pixels, from 157 to 237, and the caption runs from 3 to 154,
    // so they cannot overlap.
    int time_width = profile.width / 3;
    draw_text(dc, title_bar_time(),
        { profile.width - margin - time_width, 0, profile.width - margin, height }, DT_RIGHT);
    draw_text(
        dc, title_bar_caption(), { margin, 0, profile.width - 2 * margin - time_width, height }, DT_LEFT);
    // The font must leave the device context before it can be deleted.
    SelectObject(dc, old_font);
    DeleteObject(font);
    Gdi::destroy_surface_dc(dc);
    cairo_surface_flush(screen);
}

}
