// The phone's reminders on the desktop: the reminder in front on the phone
// is the desktop notification, whose actions answer it as the dialog's soft
// keys do, whose click brings the page forward, and which goes when no
// reminder is owed.
#pragma once

#include "DesktopNotifier.h"

#include <functional>
#include <memory>
#include <string>

namespace Device {
class Device;
struct PresentedNotification;
}

namespace Desktop {

// The notification's texts for a reminder: the summary is its text's first
// line (the bill, "Phone bill - $45.90"), the body the rest (its date and
// time), or for a missed reminder the note of when it was due. UTF-16 in,
// UTF-8 out.
DesktopReminder desktop_reminder(Device::PresentedNotification const&);

class DesktopReminders {
public:
    // Watches the presenter of `device`, which runs. `say` gets the single
    // line for the user when no notification service can be reached;
    // `show_page` runs (on the notifier's thread) when the notification is
    // clicked.
    DesktopReminders(
        Device::Device&, std::function<void(std::string const&)> say, std::function<void()> show_page = {});
    // Stops watching and withdraws what it showed; before the device stops.
    ~DesktopReminders();

    DesktopReminders(DesktopReminders const&) = delete;
    DesktopReminders& operator=(DesktopReminders const&) = delete;

private:
    Device::Device& m_device;
    std::unique_ptr<DesktopNotifier> m_notifier;
};

}
