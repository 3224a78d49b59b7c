// Reads what the screen shows besides its picture: see ShownScreen.h.
#include "ShownScreen.h"

#include "FocusedInputMode.h"
#include "NotificationPresenter.h"
#include "SoftKeyLabels.h"

#include <user/WindowTree.h>

namespace Device {

// Collects labels, input mode, reminder and window tree in one pass on the GUI thread, leaving
// `frame` null.
ShownContent read_shown_content()
{
    ShownContent content;
    auto labels = current_soft_key_labels();
    content.soft1_label = std::move(labels.left);
    content.soft2_label = std::move(labels.right);
    content.input_mode = focused_input_mode();
    // With no reminder in front the optional stays empty; the owed count below is read separately
    // either way.
    if (auto shown = reminder_in_front())
        content.reminder = ShownReminder { shown->handle, std::move(shown->title), std::move(shown->text),
            std::move(shown->missed) };
    content.reminder_count = reminders_owed();
    content.tree_json = User::window_tree_to_json(User::build_window_tree());
    return content;
}

}
