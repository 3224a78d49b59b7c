// Draws the title bar with Pango in the platform's default face.
#include "TitleBar.h"

#include <gdi/GdiDevice.h>
#include <kernel/Environment.h>
#include <user/Text16.h>

#include <windows.h>

#include <pango/pangocairo.h>

namespace Device {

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
    int length = GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, nullptr, nullptr, buffer, 32);
    return length > 1 ? std::u16string(buffer, size_t(length - 1)) : std::u16string();
}

static void draw_text(cairo_t* cr, PangoFontDescription* font, std::u16string const& text, int x, int width,
    int height, bool right)
{
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(layout, font);
    auto utf8 = User::to_utf8(text);
    pango_layout_set_text(layout, utf8.c_str(), int(utf8.size()));
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    pango_layout_set_alignment(layout, right ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
    int text_width, text_height;
    pango_layout_get_pixel_size(layout, &text_width, &text_height);
    cairo_move_to(cr, x, (height - text_height) / 2.0);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

void draw_title_bar(cairo_surface_t* screen, User::ScreenProfile const& profile, Kernel::Clock const&)
{
    int height = profile.title_bar_height;
    cairo_t* cr = cairo_create(screen);
    cairo_rectangle(cr, 0, 0, profile.width, height);
    cairo_set_source_rgb(cr, 0.0, 0.2, 0.6);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, Gdi::default_font_family());
    pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
    pango_font_description_set_absolute_size(font, height * 0.6 * PANGO_SCALE);
    int margin = 3;
    auto time = title_bar_time();
    int time_width = profile.width / 3;
    draw_text(cr, font, time, profile.width - margin - time_width, time_width, height, true);
    draw_text(cr, font, title_bar_caption(), margin, profile.width - 3 * margin - time_width, height, false);
    pango_font_description_free(font);
    cairo_destroy(cr);
    cairo_surface_flush(screen);
}

}
