// The soft-key bar: the window at the bottom of the screen below the work
// area that shows two soft-key labels for its owner, takes the soft keys and
// Back as hot keys while the owner is active, sends the keys' commands,
// opens their pop-up menus, and applies SHCMBM_OVERRIDEKEY.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace Shell {

struct BarKey {
    std::u16string label;
    UINT command { 0 };
    HMENU popup { nullptr }; // opened after the command is sent
    bool enabled { true };
};

struct BarLook {
    bool hidden { false }; // SHCMBF_HIDDEN: made but not shown
    COLORREF background { 0xFFFFFFFF }; // SHCMBF_COLORBK; CLR_NONE for the default
};

// Creates the bar for `owner`; `menu` (may be null) is destroyed with the
// bar. A bar the owner already had is replaced. Returns the bar's window.
HWND create_soft_key_bar(HWND owner, std::vector<BarKey> keys, HMENU menu, BarLook = {});
// The bar's keys, for the window tree.
std::vector<BarKey> soft_keys_of(HWND bar);
HWND soft_key_bar_of(HWND owner);

}
