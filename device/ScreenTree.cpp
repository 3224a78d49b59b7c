// The screen's bars in the window tree: the title bar's caption and time,
// and the soft keys of the foreground window's bar, or "Select" and
// "Cancel" while a pop-up menu is open.
#include "ScreenTree.h"
#include "SoftKeyLabels.h"
#include "TitleBar.h"

#include <kernel/Utf.h>
#include <user/WindowTree.h>

#include <windows.h>

#include <mutex>

namespace Device {

// Always two keys, left first.
static std::vector<User::SoftKeyNode> soft_keys_now()
{
    auto labels = current_soft_key_labels();
    return { { Kernel::utf8_from_utf16(labels.left), labels.left_enabled },
        { Kernel::utf8_from_utf16(labels.right), labels.right_enabled } };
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
            tree.title_bar = User::TitleBarNode { Kernel::utf8_from_utf16(title_bar_caption()),
                Kernel::utf8_from_utf16(title_bar_time()) };
        });
    });
}

}
