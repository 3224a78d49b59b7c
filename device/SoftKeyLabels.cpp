// The current soft-key labels, read from the shell's bar of the foreground
// window and its open pop-up menus.
#include "SoftKeyLabels.h"

#include <shell/PopupMenu.h>
#include <shell/SoftKeyBar.h>

#include <windows.h>

namespace Device {

SoftKeyLabels current_soft_key_labels()
{
    if (!Shell::open_menus().empty())
        return { u"Select", u"Cancel", true, true };
    SoftKeyLabels labels;
    HWND bar = Shell::soft_key_bar_of(GetForegroundWindow());
    if (!bar)
        return labels;
    auto keys = Shell::soft_keys_of(bar);
    if (keys.size() > 0) {
        labels.left = keys[0].label;
        labels.left_enabled = keys[0].enabled && !labels.left.empty();
    }
    if (keys.size() > 1) {
        labels.right = keys[1].label;
        labels.right_enabled = keys[1].enabled && !labels.right.empty();
    }
    return labels;
}

}
