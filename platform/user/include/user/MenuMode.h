// While a pop-up menu runs its own loop, the thread is in menu mode: the
// menu reads the keys itself, so a character typed on the PC keyboard
// reaches it as the phone's key (a digit chooses an item) instead of going
// to the focused window as WM_CHAR. GUI thread only.
#pragma once

namespace User {

// Menu mode for as long as the object lives (menu loops may nest).
class MenuMode {
public:
    MenuMode();
    ~MenuMode();
    MenuMode(MenuMode const&) = delete;
    MenuMode& operator=(MenuMode const&) = delete;
};

bool in_menu_mode();

}
