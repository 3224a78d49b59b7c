// The phone's look: the fonts of text without WM_SETFONT and the small
// drawing helpers (fills, frames, lines, transparent text) that controls,
// the shell's bars and pages and the device's own windows draw with.
#include "Look.h"

namespace Look {

static HFONT make_font(int height, int weight)
{
    LOGFONTW font {};
    font.lfHeight = -height;
    font.lfWeight = weight;
    return static_cast<HFONT>(CreateFontIndirectW(&font));
}

HFONT default_font()
{
    static HFONT font = make_font(12, FW_NORMAL);
    return font;
}

HFONT bold_font()
{
    static HFONT font = make_font(12, FW_BOLD);
    return font;
}

HFONT large_font()
{
    static HFONT font = make_font(15, FW_BOLD);
    return font;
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

int font_height(HDC hdc)
{
    TEXTMETRICW metrics {};
    GetTextMetricsW(hdc, &metrics);
    return metrics.tmHeight;
}

}
