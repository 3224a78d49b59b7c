// Routing typed characters by what the focused window takes: see
// TypedText.h.
#include "TypedText.h"

#include <shell/PopupMenu.h>

#include <windows.h>

namespace Device {

TypedRoute route_typed_character(char16_t c)
{
    bool digit = c >= u'0' && c <= u'9';
    // An open pop-up menu reads keys, never characters.
    if (!Shell::open_menus().empty())
        return digit ? TypedRoute::DigitKey : TypedRoute::Character;
    HWND target = GetFocus();
    if (!target)
        target = GetActiveWindow();
    if (target) {
        MSG msg {};
        msg.hwnd = target;
        msg.message = WM_CHAR;
        msg.wParam = c;
        msg.lParam = 1;
        if (SendMessageW(target, WM_GETDLGCODE, c, reinterpret_cast<LPARAM>(&msg)) & DLGC_WANTCHARS)
            return TypedRoute::Character;
    }
    if (digit)
        return TypedRoute::DigitKey;
    if (c == u' ')
        return TypedRoute::SpaceKey;
    return TypedRoute::Character;
}

}
