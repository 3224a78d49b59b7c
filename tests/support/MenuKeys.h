// The keys a user presses to choose a command from a soft key's menu: the
// soft key, then the number of each item on the way (GUI thread for the
// menu look-up).
#pragma once

#include <aygshell.h>
#include <windows.h>

#include <vector>

inline HMENU softKeyMenu(bool left)
{
    HWND bar = FindWindowW(u"SoftKeyBar", nullptr);
    HMENU menu = (HMENU)SendMessageW(bar, SHCMBM_GETMENU, 0, 0);
    return GetSubMenu(menu, left ? 0 : 1);
}

// The digits that choose `command` in `menu`, through its sub-menus.
inline bool digitsFor(HMENU menu, int command, std::vector<unsigned>& digits)
{
    int number = 0;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR)
            continue;
        ++number;
        HMENU sub = GetSubMenu(menu, i);
        if (sub) {
            digits.push_back('0' + number);
            if (digitsFor(sub, command, digits))
                return true;
            digits.pop_back();
        } else if ((int)GetMenuItemID(menu, i) == command) {
            digits.push_back('0' + number);
            return true;
        }
    }
    return false;
}
