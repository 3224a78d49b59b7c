// The phone's look, shared by the controls, the shell's bars, menus and pages
// and the device's own windows: its colours, the fonts of text that has no
// WM_SETFONT, and small drawing helpers on our GDI calls.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace Look {

constexpr COLORREF text = RGB(0, 0, 0);
constexpr COLORREF grey_text = RGB(128, 128, 128);
constexpr COLORREF window = RGB(255, 255, 255);
constexpr COLORREF field_border = RGB(150, 150, 150);
constexpr COLORREF focus_border = RGB(0, 84, 166);
constexpr COLORREF highlight = RGB(0, 84, 166);
constexpr COLORREF highlight_text = RGB(255, 255, 255);
constexpr COLORREF focus_band = RGB(214, 228, 245);
constexpr COLORREF bar_background = RGB(32, 52, 84);
constexpr COLORREF bar_text = RGB(255, 255, 255);

// The platform's default face at a readable size for the screen. Created
// once on first use, never deleted; GUI thread only.
HFONT default_font();
HFONT bold_font();
HFONT large_font();

void fill_rect(HDC, RECT const&, COLORREF);
// A one-pixel frame just inside `rect`; nothing for an empty rectangle.
void frame_rect(HDC, RECT const&, COLORREF);
void draw_line(HDC, int x1, int y1, int x2, int y2, COLORREF);
// Draws `text` into `rect` with DrawTextW flags in a colour, transparent.
void draw_text(HDC, std::u16string_view text, RECT rect, UINT flags, COLORREF);
int text_width(HDC, std::u16string_view text);
// The window's text, as a control or a page draws or hands it on.
std::u16string window_text(HWND);
int font_height(HDC);

}
