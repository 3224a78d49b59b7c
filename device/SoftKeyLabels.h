// The labels the soft-key bar shows now, for the web page's buttons under
// the screen: those of the foreground window's bar, or "Select" and
// "Cancel" while a pop-up menu is open.
#pragma once

#include <string>

namespace Device {

struct SoftKeyLabels {
    std::u16string left;
    std::u16string right;
    // A key without a label does nothing, whatever its bar says.
    bool left_enabled { false };
    bool right_enabled { false };
};

// GUI thread.
SoftKeyLabels current_soft_key_labels();

}
