// The phone's look: the fonts of text without WM_SETFONT and the small
// drawing helpers (fills, frames, lines, transparent text) that controls,
// the shell's bars and pages and the device's own windows draw with.
#include "Look.h"

#include <gdi/GdiDevice.h>

#include <map>
#include <tuple>

namespace Look {

// Heights are given for the 96-dpi screen and scale with the screen's dpi,
// so text keeps its size on a denser screen. One font per size and dpi
// (two devices in one process may differ), created once, never deleted.
static HFONT font_for(int height, int weight)
{
    // Read from GDI itself: the screen's DC would cost a context and mark
    // the picture changed at every font a control asks for.
    int dpi = Gdi::screen_dpi();
    if (dpi <= 0)
        dpi = 96;
    static std::map<std::tuple<int, int, int>, HFONT> fonts;
    HFONT& font = fonts[{ height, weight, dpi }];
    if (!font) {
        LOGFONTW logical {};
        logical.lfHeight = -((height * dpi + 48) / 96);
        logical.lfWeight = weight;
        font = static_cast<HFONT>(CreateFontIndirectW(&logical));
    }
    return font;
}

HFONT default_font()
{
    return font_for(12, FW_NORMAL);
}

HFONT bold_font()
{
    return font_for(12, FW_BOLD);
}

HFONT large_font()
{
    return font_for(15, FW_BOLD);
}

void fill_rect(HDC hdc, RECT const& rect, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(hdc, &rect, brush);
    DeleteObject(brush);
}

void frame_rect(HDC hdc, RECT const& rect, COLORREF color)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    fill_rect(hdc, { rect.left, rect.top, rect.right, rect.top + 1 }, color);
    fill_rect(hdc, { rect.left, rect.bottom - 1, rect.right, rect.bottom }, color);
    fill_rect(hdc, { rect.left, rect.top, rect.left + 1, rect.bottom }, color);
    fill_rect(hdc, { rect.right - 1, rect.top, rect.right, rect.bottom }, color);
}

void draw_line(HDC hdc, int x1, int y1, int x2, int y2, COLORREF color)
{
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(hdc, pen);
    POINT points[2] = { { x1, y1 }, { x2, y2 } };
    Polyline(hdc, points, 2);
    SelectObject(hdc, old);
    DeleteObject(pen);
}

void draw_text(HDC hdc, std::u16string_view text, RECT rect, UINT flags, COLORREF color)
{
    SetTextColor(hdc, color);
    SetBkMode(hdc, TRANSPARENT);
    DrawTextW(hdc, text.data(), static_cast<int>(text.size()), &rect, flags | DT_NOPREFIX);
}

int text_width(HDC hdc, std::u16string_view text)
{
    if (text.empty())
        return 0;
    SIZE size {};
    GetTextExtentPoint32W(hdc, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

std::u16string window_text(HWND hwnd)
{
    int length = GetWindowTextLengthW(hwnd);
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    int copied = GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return text;
}

int font_height(HDC hdc)
{
    TEXTMETRICW metrics {};
    GetTextMetricsW(hdc, &metrics);
    return metrics.tmHeight;
}

}
