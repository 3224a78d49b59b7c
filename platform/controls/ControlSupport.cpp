// Shared control machinery: parent notifications, the look, drawing helpers.
#include "ControlSupport.h"

namespace Controls {

void command_parent(HWND control, WORD code)
{
    HWND parent = GetParent(control);
    if (!parent)
        return;
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

LRESULT notify_parent(HWND control, UINT code, NMHDR* header)
{
    HWND parent = GetParent(control);
    if (!parent)
        return 0;
    header->hwndFrom = control;
    header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
    header->code = code;
    return SendMessageW(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

static bool is_dialog(HWND hwnd)
{
    return GetWindowLongPtrW(hwnd, DWLP_DLGPROC) != 0;
}

LRESULT notify_parent_for_result(HWND control, UINT code, NMHDR* header)
{
    HWND parent = GetParent(control);
    if (!parent)
        return 0;
    bool dialog = is_dialog(parent);
    // A stale answer of an earlier message must not steer this one.
    if (dialog)
        SetWindowLongPtrW(parent, DWLP_MSGRESULT, 0);
    LRESULT result = notify_parent(control, code, header);
    if (dialog)
        return GetWindowLongPtrW(parent, DWLP_MSGRESULT);
    return result;
}

std::u16string window_text(HWND hwnd)
{
    int length = GetWindowTextLengthW(hwnd);
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    int copied = GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return text;
}

bool is_focused(HWND hwnd)
{
    return GetFocus() == hwnd;
}

LONG style_of(HWND hwnd)
{
    return GetWindowLongW(hwnd, GWL_STYLE);
}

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

HBRUSH background_brush(HWND control, HDC hdc)
{
    HWND parent = GetParent(control);
    HBRUSH brush = nullptr;
    if (parent)
        brush = reinterpret_cast<HBRUSH>(SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(control)));
    if (!brush)
        brush = GetSysColorBrush(COLOR_WINDOW);
    return brush;
}

}
