// The phone's reminders on the desktop: each notification dialog the
// presenter brings up is also a desktop notification, whose "Dismiss" and
// "Snooze 5 minutes" answer the dialog as its soft keys do, and which goes
// when the dialog goes.
#pragma once

#include "DesktopNotifier.h"

#include <functional>
#include <memory>
#include <string>

namespace Device {
class Device;
}

namespace Desktop {

class DesktopReminders {
public:
    // Watches the presenter of `device`, which runs. `say` gets the single
    // line for the user when no notification service can be reached.
    DesktopReminders(Device::Device&, std::function<void(std::string const&)> say);
    // Stops watching and withdraws what it showed; before the device stops.
    ~DesktopReminders();

    DesktopReminders(DesktopReminders const&) = delete;
    DesktopReminders& operator=(DesktopReminders const&) = delete;

private:
    Device::Device& m_device;
    std::unique_ptr<DesktopNotifier> m_notifier;
};

}
