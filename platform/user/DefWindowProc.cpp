// DefWindowProcW: the default handling of window messages (text, painting
// and erasing, the frame and scroll bar, activation, close, control colours).
#include "DefWindowProc.h"
#include "Text16.h"
#include "WindowManager.h"

#include <windows.h>

namespace User {

// Gives each window message its default result, reading and changing the Window object that
// WindowManager finds for the handle. DefWindowProcW resolves the handle and passes the window to
// default_window_proc, which uses paint_frame for the border and scroll bar and class_background
// for erasing. Some messages lead to others: a position change sends WM_MOVE and WM_SIZE, and a
// close destroys the window. CallWindowProcW stands apart and calls a given procedure directly.
static void paint_frame(Window* window, HDC dc)
{
    auto& manager = WindowManager::the();
    Rect area = manager.client_area_in_window(window);
    RECT whole { 0, 0, window->rect.width(), window->rect.height() };
    // The client area's left offset serves as the border's thickness on the left, right and
    // bottom; the top band is as high as area.top. With no offset, none of the bands is drawn.
    if (area.left > 0) {
        HBRUSH frame = GetSysColorBrush(COLOR_WINDOWFRAME);
        RECT side;
        SetRect(&side, 0, 0, whole.right, area.top);
        FillRect(dc, &side, frame);
        SetRect(&side, 0, area.top, area.left, whole.bottom);
        FillRect(dc, &side, frame);
        SetRect(&side, whole.right - area.left, area.top, whole.right, whole.bottom);
        FillRect(dc, &side, frame);
        SetRect(&side, 0, whole.bottom - area.left, whole.right, whole.bottom);
        FillRect(dc, &side, frame);
    }
    if (window->style & WS_VSCROLL) {
        // A thin bar: the track, and the thumb sized by page / range.
        RECT track { area.right, area.top, area.right + GetSystemMetrics(SM_CXVSCROLL), area.bottom };
        FillRect(dc, &track, GetSysColorBrush(COLOR_SCROLLBAR));
        auto const& bar = window->vscroll;
        int range = bar.max - bar.min + 1;
        int length = track.bottom - track.top;
        if (range > 0 && length > 0) {
            int page = bar.page ? int(bar.page) : 1;
            // For positions 0 to 99, page 10 and a track of 200, the thumb is 200 * 10 / 100 = 20.
            // It is never below 4 pixels, and the 64-bit product can't overflow.
            int thumb = std::max(4, int(int64_t(length) * std::min(page, range) / range));
            int travel = range - page;
            // The last position is range - page, where the thumb meets the track's end. In the
            // same example travel is 90, so position 45 gives 180 * 45 / 90 = 90. A page that
            // covers the range leaves the thumb at the top.
            int offset = travel > 0 ? int(int64_t(length - thumb) * (bar.pos - bar.min) / travel) : 0;
            RECT knob { track.left + 1, track.top + offset, track.right - 1, track.top + offset + thumb };
            FillRect(dc, &knob, GetSysColorBrush(COLOR_BTNSHADOW));
        }
    }
}

// Small values are colour indexes plus one, so 6 means colour 5; larger values are real brush
// handles. Null passes through and means no background.
static HBRUSH class_background(Window* window)
{
    auto* brush = window->window_class->background;
    auto value = reinterpret_cast<uintptr_t>(brush);
    // (HBRUSH)(COLOR_x + 1) names a system colour.
    if (value > 0 && value <= 64)
        return GetSysColorBrush(int(value - 1));
    return static_cast<HBRUSH>(brush);
}

LRESULT default_window_proc(Window* window, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto& manager = WindowManager::the();
    switch (message) {
    case WM_NCCREATE: {
        auto const* create = reinterpret_cast<CREATESTRUCTW const*>(lparam);
        // A window created without a name keeps its text as it is. Returning TRUE lets the
        // creation go on.
        if (create && create->lpszName)
            window->text = view_of(create->lpszName);
        return TRUE;
    }
    case WM_SETTEXT:
        window->text = view_of(reinterpret_cast<char16_t const*>(lparam));
        return TRUE;
    case WM_GETTEXT:
        // wparam is the buffer's size in characters, which limits the copy.
        return copy_to_buffer(window->text, reinterpret_cast<char16_t*>(lparam), int(wparam));
    case WM_GETTEXTLENGTH:
        return LRESULT(window->text.size());
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // The empty paint validates the update region; without it WM_PAINT would keep coming back.
        BeginPaint(window->handle, &paint);
        EndPaint(window->handle, &paint);
        return 0;
    }
    case WM_NCPAINT: {
        HDC dc = GetWindowDC(window->handle);
        if (dc) {
            paint_frame(window, dc);
            ReleaseDC(window->handle, dc);
        }
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush = class_background(window);
        // Zero tells the sender that the background was not erased.
        if (!brush)
            return 0;
        RECT rect;
        // Filling the clip box limits the work to the part that needs erasing.
        GetClipBox(reinterpret_cast<HDC>(wparam), &rect);
        FillRect(reinterpret_cast<HDC>(wparam), &rect, brush);
        return 1;
    }
    case WM_CLOSE:
        // The window may no longer exist after this call, so nothing below touches it.
        DestroyWindow(window->handle);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wparam) != WA_INACTIVE)
            manager.set_focus(window);
        return 0;
    case WM_NCACTIVATE:
        return TRUE;
    case WM_WINDOWPOSCHANGED: {
        auto const* position = reinterpret_cast<WINDOWPOS const*>(lparam);
        // The handle is kept because the WM_MOVE handler may destroy the window. It is looked up
        // again before WM_SIZE, which is skipped if the window is gone.
        WindowHandle handle = window->handle;
        if (!(position->flags & SWP_NOMOVE))
            manager.send(window, WM_MOVE, 0, MAKELPARAM(position->x, position->y));
        if (auto* w = manager.window(handle); w && !(position->flags & SWP_NOSIZE)) {
            // WM_SIZE carries the client area's size, not the window's, so it is asked for here
            // and not taken from the WINDOWPOS.
            Rect client = manager.client_rect(w);
            manager.send(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.width(), client.height()));
        }
        return 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    // The control colour messages share one answer: the colours are set in the control's DC, and
    // the returned brush paints its background. It is a system brush, so the receiver must not
    // delete it.
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wparam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_NOTIFYFORMAT:
        return 2; // NFR_UNICODE
    case WM_MOUSEACTIVATE:
        return 1; // MA_ACTIVATE
    default:
        return 0;
    }
}

}

using namespace User;

LRESULT WINAPI DefWindowProcW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto* window = WindowManager::the().window(hwnd);
    // A handle with no window gives 0 for every message.
    if (!window)
        return 0;
    return default_window_proc(window, message, wparam, lparam);
}

LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    // A null procedure gives 0. The window handle is passed on unchecked, so the procedure must
    // cope with it itself.
    if (!proc)
        return 0;
    return proc(hwnd, message, wparam, lparam);
}
