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
    // Always two keys, left first.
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
            // A bar with no labels at all is not shown.
            auto keys = soft_keys_now();
            if (!keys[0].label.empty() || !keys[1].label.empty())
                tree.soft_keys = std::move(keys);
            tree.title_bar
                = User::TitleBarNode { User::to_utf8(title_bar_caption()), User::to_utf8(title_bar_time()) };
        });
    });
}

}
