// Pop-up menus in the phone's style: items numbered 1-9 (a digit chooses),
// Up/Down move the highlight, Action or the left soft key chooses, Right or
// Action opens a sub-menu, Left or Back closes a level, the right soft key
// closes them all. Separators, check marks and grayed items are drawn.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace Shell {

enum class MenuSide {
    Left, // the menu's left edge at x
    Right, // the menu's right edge at x
};

// Shows `menu` with its bottom edge at `y` (its top edge when `y_is_top`)
// and runs the menu's own
// message loop (other messages are dispatched as usual) until the user
// chooses or cancels. WM_INITMENUPOPUP reaches `owner` before each level
// shows. Returns the chosen command, 0 when cancelled.
UINT run_popup_menu(HMENU menu, HWND owner, int x, int y, MenuSide, bool y_is_top = false);
// Repaints the open levels after their items changed.
void refresh_open_menus();

struct OpenMenuItem {
    std::u16string text;
    unsigned id { 0 };
    bool separator { false };
    bool checked { false };
    bool enabled { true };
    bool has_popup { false };
    bool highlighted { false };
};

struct OpenMenu {
    HWND window { nullptr };
    RECT rect {};
    std::vector<OpenMenuItem> items;
};

// The menu levels open now, outermost first (for the window tree).
std::vector<OpenMenu> open_menus();

class Menu;
struct OpenLevel {
    Menu const* menu;
    int highlight;
};
std::vector<OpenLevel> open_menu_levels();

}
