// Routing a character typed on the PC keyboard (see InputKind::Char in
// UserHost.h), and the menu mode that changes it. The character is routed
// when the thread takes it, not when it is typed: by then every key before it
// has been handled (a menu opened, a field focused), so it goes where the
// user saw the focus.
#include "MenuMode.h"
#include "WindowManager.h"

#include <windows.h>

namespace User {

static int g_menu_mode_depth = 0;

MenuMode::MenuMode()
{
    ++g_menu_mode_depth;
}

MenuMode::~MenuMode()
{
    --g_menu_mode_depth;
}

bool in_menu_mode()
{
    return g_menu_mode_depth > 0;
}

unsigned WindowManager::key_for_typed(char16_t c)
{
    bool digit = c >= u'0' && c <= u'9';
    // A menu's loop reads keys, never characters.
    if (in_menu_mode())
        return digit ? c : 0;
    WindowHandle target = m_focus ? m_focus : m_active;
    if (window(target)) {
        MSG msg {};
        msg.hwnd = static_cast<HWND>(target);
        msg.message = WM_CHAR;
        msg.wParam = c;
        msg.lParam = 1;
        if (send(target, WM_GETDLGCODE, c, reinterpret_cast<intptr_t>(&msg)) & DLGC_WANTCHARS)
            return 0;
    }
    if (digit)
        return c;
    if (c == u' ')
        return VK_SPACE;
    return 0;
}

std::optional<InputEvent> WindowManager::next_input()
{
    if (!m_routed_input.empty()) {
        auto input = std::move(m_routed_input.front());
        m_routed_input.pop_front();
        return input;
    }
    return host().poll_input();
}

}
