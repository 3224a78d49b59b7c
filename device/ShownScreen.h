// What the phone shows, as one snapshot for the web page: the frame, the
// soft keys' labels, the focused field's input mode, the reminder in front
// with the count of those owed, and the window tree. The device publishes
// one when its GUI thread is about to wait, with a sequence number that moves only when some
// part of it changed, so readers on other threads never call onto the GUI
// thread to learn what is on the screen.
#pragma once

#include "Frame.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Device {

// The reminder whose dialog is up.
struct ShownReminder {
    uint64_t handle { 0 };
    std::u16string title;
    std::u16string text;
    std::u16string missed; // "Missed: due ..." for a missed reminder

    bool operator==(ShownReminder const&) const = default;
};

struct ShownContent {
    // Shared by every snapshot until the picture changes; a changed picture
    // is a new frame, so comparing the pointers compares the pictures.
    std::shared_ptr<Frame const> frame;
    std::u16string soft1_label; // empty when the key has no label
    std::u16string soft2_label;
    std::string input_mode; // "abc" or "123"; empty when no text field has the focus
    // The reminder in front, and how many are owed with it (thousands may
    // wait behind it; only the one shown travels).
    std::optional<ShownReminder> reminder;
    size_t reminder_count { 0 };
    std::string tree_json; // the window tree, as a script's `tree` writes it

    bool operator==(ShownContent const&) const = default;
};

struct ShownScreen {
    uint64_t sequence { 0 }; // moves whenever any part of the content changes
    ShownContent content;
};

// GUI thread. Everything shown but the frame, read now.
ShownContent read_shown_content();

}
