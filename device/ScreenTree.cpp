// The screen's bars in the window tree: the title bar's caption and time,
// and the soft keys of the foreground window's bar, or "Select" and
// "Cancel" while a pop-up menu is open.
#include "ScreenTree.h"
#include "TitleBar.h"

#include <shell/PopupMenu.h>
#include <shell/SoftKeyBar.h>
#include <user/Text16.h>
#include <user/WindowTree.h>

#include <windows.h>

#include <mutex>

namespace Device {

static std::vector<User::SoftKeyNode> soft_keys_now()
{
    if (!Shell::open_menus().empty())
        return { { "Select", true }, { "Cancel", true } };
    std::vector<User::SoftKeyNode> keys(2);
    HWND bar = Shell::soft_key_bar_of(GetForegroundWindow());
    if (!bar)
        return keys;
    auto bar_keys = Shell::soft_keys_of(bar);
    for (size_t i = 0; i < keys.size() && i < bar_keys.size(); ++i)
        keys[i] = { User::to_utf8(bar_keys[i].label), bar_keys[i].enabled && !bar_keys[i].label.empty() };
    return keys;
}

void install_screen_tree()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        User::add_tree_extension([](User::WindowTree& tree) {
            User::ScreenBarsNode bars;
            bars.caption = User::to_utf8(title_bar_caption());
            bars.time = User::to_utf8(title_bar_time());
            bars.soft_keys = soft_keys_now();
            tree.bars = std::move(bars);
        });
    });
}

}
