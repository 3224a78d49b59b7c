// The presenter's observer that feeds the desktop notifier, and the
// notifier's answers handed back to the GUI thread.
#include "DesktopReminders.h"

#include <Device.h>
#include <NotificationPresenter.h>

#include <kernel/Utf.h>

namespace Desktop {

DesktopReminders::DesktopReminders(Device::Device& device, std::function<void(std::string const&)> say)
    : m_device(device)
{
    m_notifier = std::make_unique<DesktopNotifier>(
        [&device](uint64_t handle, ReminderAnswer answer) {
            device.run_on_gui_thread([handle, answer] {
                Device::answer_notification(handle,
                    answer == ReminderAnswer::Dismiss ? Device::NotificationAnswer::Dismiss
                                                      : Device::NotificationAnswer::SnoozeFiveMinutes);
            });
        },
        std::move(say));
    auto* notifier = m_notifier.get();
    auto show = [notifier](Device::PresentedNotification const& shown) {
        notifier->show(
            shown.handle, Kernel::utf8_from_utf16(shown.title), Kernel::utf8_from_utf16(shown.text));
    };
    m_device.run_on_gui_thread([=] {
        Device::set_presenter_observer({ show, [notifier](uint64_t handle) { notifier->withdraw(handle); } });
        // A reminder already up when the watch begins (due at start).
        if (auto shown = Device::reminder_in_front())
            show(*shown);
    });
}

DesktopReminders::~DesktopReminders()
{
    m_device.run_on_gui_thread([] { Device::set_presenter_observer({}); });
    m_notifier.reset();
}

}
