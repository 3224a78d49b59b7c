// Shared control machinery: parent notifications and the window look-ups
// every control makes.
#include "ControlSupport.h"

namespace Controls {

void command_parent(HWND control, WORD code)
{
    HWND parent = GetParent(control);
    if (!parent)
        return;
    // The id goes in the low word and the code in the high word. The call returns only once the
    // parent has handled the message.
    SendMessageW(
        parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

// The header may be the first member of a larger structure. Sending is synchronous, so the caller
// can keep it on the stack and read what the parent wrote into it. Without a parent the result is
// 0 and the header stays unfilled.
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

// The slot of the dialog procedure is non-zero in a dialog; a window without that extra space
// reads as 0.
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
    // A dialog procedure's return value only says whether it handled the message, so the real
    // answer is read from the slot cleared above.
    if (dialog)
        return GetWindowLongPtrW(parent, DWLP_MSGRESULT);
    return result;
}

bool is_focused(HWND hwnd)
{
    return GetFocus() == hwnd;
}

LONG style_of(HWND hwnd)
{
    return GetWindowLongW(hwnd, GWL_STYLE);
}

LRESULT arrow_and_return_codes(LPARAM lParam)
{
    LRESULT code = 0;
    // A dialog may ask without a particular key, in which case lParam is null and no code is
    // added.
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (msg && msg->message == WM_KEYDOWN) {
        if (msg->wParam == VK_LEFT || msg->wParam == VK_RIGHT)
            code |= DLGC_WANTARROWS;
        if (msg->wParam == VK_RETURN)
            code |= DLGC_WANTALLKEYS;
    }
    return code;
}

// The caller must not delete the brush: it belongs to the parent or to the system.
HBRUSH background_brush(HWND control, HDC hdc)
{
    HWND parent = GetParent(control);
    HBRUSH brush = nullptr;
    if (parent)
        brush = reinterpret_cast<HBRUSH>(SendMessageW(
            parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(control)));
    if (!brush)
        brush = GetSysColorBrush(COLOR_WINDOW);
    return brush;
}

void paint_field_box(HDC hdc, RECT const& client, bool takes_input, bool focus_border)
{
    fill_rect(hdc, client, takes_input ? Look::window : RGB(236, 236, 236));
    frame_rect(hdc, client, focus_border ? Look::focus_border : Look::field_border);
    // The second frame lies one pixel further in, which makes the focus border two pixels thick
    // without changing the field's size.
    if (focus_border)
        frame_rect(hdc, { client.left + 1, client.top + 1, client.right - 1, client.bottom - 1 },
            Look::focus_border);
}

}
